// One row of the language table: a text in every supported language.
#pragma once

#include <cstdint>
#include <string>

#include "tables/LocalBean.h"
#include "tables/TableText.h"

class TableSchema;

class Language_languagetable : public LocalBean {
public:
    static inline const std::string data_file = "Language_languagetable";

    std::string GetFilename() const override { return data_file; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<Language_languagetable>(); }
    bool readImpl() override;

    static const TableSchema& Schema();

    std::int32_t id = 0;
    TableText notes;
    TableText english;
    TableText spanish;
    TableText chinesesimplified;
    TableText chinesetraditional;
    TableText japanese;
    TableText french;
    TableText german;
    TableText italian;
    TableText dutch;
    TableText russian;
    TableText arabic;
    TableText korean;
};
