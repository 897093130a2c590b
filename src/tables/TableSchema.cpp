/*
 * Finds record classes and columns by a linear scan for the exact name, and fills a record by
 * running the column readers in list order.
 */
#include "tables/TableSchema.h"

#include "tables/Language_languagetable.h"
#include "tables/Levels_table.h"

void TableSchema::ReadFields(LocalBean& bean) const {
    for (const TableColumn& c : columns) c.read(bean);
}

int TableSchema::ColumnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name) return static_cast<int>(i);
    return -1;
}

std::span<const TableSchema* const> TableSchema::All() {
    // Static, so the returned span stays valid after the call.
    static const TableSchema* const all[] = {&Levels_table::Schema(), &Language_languagetable::Schema()};
    return all;
}

const TableSchema* TableSchema::Find(std::string_view recordName) {
    for (const TableSchema* s : All())
        if (s->recordName == recordName) return s;
    return nullptr;
}
