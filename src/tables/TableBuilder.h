// Turns a CSV source into a table file. The header row names the record
// class's columns (any order, each once); every other row is one record. A
// source that names a wrong column, misses one or holds a value that does not
// fit its column's type is refused with file, line and column.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tables/TableSchema.h"

class TableBuilder {
public:
    // The table file's bytes; throws TableError. `source` names the CSV in messages.
    // A key used twice is kept (the last row wins in lookups) with a warning line.
    static std::vector<std::uint8_t> Build(std::string_view csv, const TableSchema& schema, const std::string& source);

    // Builds `csvPath` into `outPath`. The output is replaced whole or not at
    // all: on any error nothing is written. Throws TableError.
    static void BuildFile(const std::filesystem::path& csvPath, const std::filesystem::path& outPath,
                          const TableSchema& schema);
};
