#include "tables/Levels_table.h"

#include "tables/TableSchema.h"

bool Levels_table::readImpl() {
    Schema().ReadFields(*this);
    return true;
}

const TableSchema& Levels_table::Schema() {
    static const TableSchema schema{
        "Levels_table",
        {
            MakeTableColumn<&Levels_table::id>("id"),
            MakeTableColumn<&Levels_table::notes>("notes"),
            MakeTableColumn<&Levels_table::levelName>("levelName"),
            MakeTableColumn<&Levels_table::titleName>("titleName"),
            MakeTableColumn<&Levels_table::isShow>("isShow"),
        },
        "id",
        [] { return std::make_unique<Levels_table>(); },
    };
    return schema;
}
