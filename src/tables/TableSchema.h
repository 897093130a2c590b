// The columns of one record class, in file order, and how to make its records.
// All() lists every record class the builder and dumper know.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/TableColumn.h"

class TableSchema {
public:
    std::string recordName;
    std::vector<TableColumn> columns;
    // The column records are looked up by.
    std::string keyColumn;
    std::function<std::unique_ptr<LocalBean>()> make;

    // Reads every column, in order, with the reader of its type.
    void ReadFields(LocalBean& bean) const;
    // Index of the column named exactly `name`, or -1.
    int ColumnIndex(std::string_view name) const;

    static std::span<const TableSchema* const> All();
    static const TableSchema* Find(std::string_view recordName);
};
