// One row of the language table: a text in every supported language.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "tables/LocalBean.h"
#include "tables/TableColumn.h"
#include "tables/TableText.h"

// Schema() returns only a reference, so a declaration is enough here.
class TableSchema;

class Language_languagetable : public LocalBean {
public:
    // Names the file that the model loads, under "ExcelData/", and prefixes the row's read errors.
    static inline const std::string data_file = "Language_languagetable";

    std::string GetFilename() const override { return data_file; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<Language_languagetable>(); }
    bool readImpl() override;

    static const TableSchema& Schema();
    // Its columns, in file order: all that readImpl() reads.
    static constexpr const auto& TableFields();

    // Key of the row in its model; when rows share an id, lookups find the last one.
    std::int32_t id = 0;
    // In rows that a model reads, the texts view the file bytes it keeps; a row read through
    // readFromBytes() gets copies.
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

namespace language_languagetable_detail {
using L = Language_languagetable;
// The entries are read in this order with no column names in the row data to check against, so a
// swapped or missing entry makes the fields behind it read the wrong bytes.
inline constexpr std::tuple kFields{
    TableField<&L::id>{"id"},
    TableField<&L::notes>{"notes"},
    TableField<&L::english>{"english"},
    TableField<&L::spanish>{"spanish"},
    TableField<&L::chinesesimplified>{"chinesesimplified"},
    TableField<&L::chinesetraditional>{"chinesetraditional"},
    TableField<&L::japanese>{"japanese"},
    TableField<&L::french>{"french"},
    TableField<&L::german>{"german"},
    TableField<&L::italian>{"italian"},
    TableField<&L::dutch>{"dutch"},
    TableField<&L::russian>{"russian"},
    TableField<&L::arabic>{"arabic"},
    TableField<&L::korean>{"korean"},
};
}  // namespace language_languagetable_detail

// Defined after the list because the return type is deduced from it, and before readImpl(), which
// needs that type.
constexpr const auto& Language_languagetable::TableFields() { return language_languagetable_detail::kFields; }

// Here, so that a model reading rows in bulk can inline it.
inline bool Language_languagetable::readImpl() { return ReadTableRecord(*this); }
