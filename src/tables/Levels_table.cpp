/*
 * Supplies the level table's schema: name, columns, key column and row factory, created once on
 * first use.
 */
#include "tables/Levels_table.h"

#include "tables/TableSchema.h"

const TableSchema& Levels_table::Schema() {
    static const TableSchema schema{
        "Levels_table",
        MakeTableColumns(levels_table_detail::kFields),
        "id",
        [] { return std::make_unique<Levels_table>(); },
    };
    return schema;
}
