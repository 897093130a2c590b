/*
 * Describes the table at run time: its name, columns, key column and a factory for empty rows,
 * built on the first call.
 */
#include "tables/Language_languagetable.h"

#include "tables/TableSchema.h"

const TableSchema& Language_languagetable::Schema() {
    static const TableSchema schema{
        "Language_languagetable",
        MakeTableColumns(language_languagetable_detail::kFields),
        "id",
        [] { return std::make_unique<Language_languagetable>(); },
    };
    return schema;
}
