#include "tables/Levels_table.h"

#include <tuple>

#include "tables/TableSchema.h"

namespace {
constexpr std::tuple kFields{
    TableField<&Levels_table::id>{"id"},
    TableField<&Levels_table::notes>{"notes"},
    TableField<&Levels_table::levelName>{"levelName"},
    TableField<&Levels_table::titleName>{"titleName"},
    TableField<&Levels_table::isShow>{"isShow"},
};
}  // namespace

bool Levels_table::readImpl() {
    std::apply([this](const auto&... f) { ReadTableFields(*this, f...); }, kFields);
    return true;
}

const TableSchema& Levels_table::Schema() {
    static const TableSchema schema{
        "Levels_table",
        MakeTableColumns(kFields),
        "id",
        [] { return std::make_unique<Levels_table>(); },
    };
    return schema;
}
