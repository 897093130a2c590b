// One row of the level table: a level and the scene that plays it.
#pragma once

#include <cstdint>
#include <string>

#include "tables/LocalBean.h"
#include "tables/TableText.h"

class TableSchema;

class Levels_table : public LocalBean {
public:
    static inline const std::string data_file = "Levels_table";

    std::string GetFilename() const override { return data_file; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<Levels_table>(); }
    bool readImpl() override;

    static const TableSchema& Schema();

    std::int32_t id = 0;
    TableText notes;
    TableText levelName;
    std::int32_t titleName = 0;
    // The level list shows only rows whose value is exactly 1.
    std::int32_t isShow = 0;
};
