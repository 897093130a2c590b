// Prints a table file as CSV (header row in record order), reading it with the
// record class's own readers, so the dump shows what the game sees.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tables/TableSchema.h"

class TableDumper {
public:
    struct Result {
        std::string csv;                    // the header and every record read
        std::vector<std::string> problems;  // why the file is not sound; empty when it is
    };

    // `source` names the file in the problems.
    static Result Dump(std::span<const std::uint8_t> bytes, const TableSchema& schema, const std::string& source);

    // One CSV value, quoted when it holds a comma, a quote or a line break.
    static std::string Quote(const std::string& text);
};
