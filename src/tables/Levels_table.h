// One row of the level table: a level and the scene that plays it.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "tables/LocalBean.h"
#include "tables/TableColumn.h"
#include "tables/TableText.h"

class TableSchema;

class Levels_table : public LocalBean {
public:
    static inline const std::string data_file = "Levels_table";

    std::string GetFilename() const override { return data_file; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<Levels_table>(); }
    bool readImpl() override;

    static const TableSchema& Schema();
    // Its columns, in file order: all that readImpl() reads.
    static constexpr const auto& TableFields();

    std::int32_t id = 0;
    TableText notes;
    TableText levelName;
    std::int32_t titleName = 0;
    // The level list shows only rows whose value is exactly 1.
    std::int32_t isShow = 0;
};

namespace levels_table_detail {
inline constexpr std::tuple kFields{
    TableField<&Levels_table::id>{"id"},
    TableField<&Levels_table::notes>{"notes"},
    TableField<&Levels_table::levelName>{"levelName"},
    TableField<&Levels_table::titleName>{"titleName"},
    TableField<&Levels_table::isShow>{"isShow"},
};
}  // namespace levels_table_detail

constexpr const auto& Levels_table::TableFields() { return levels_table_detail::kFields; }

// Here, so that a model reading rows in bulk can inline it.
inline bool Levels_table::readImpl() { return ReadTableRecord(*this); }
