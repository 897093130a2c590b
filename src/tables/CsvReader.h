// RFC 4180 CSV: comma-separated, double-quoted values may hold commas, quotes
// ("" inside quotes) and line breaks; lines end in CRLF or LF. UTF-8 only; a
// leading byte order mark is skipped and blank lines are ignored. Every value
// keeps where it started, for error messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CsvReader {
public:
    struct Field {
        std::string text;
        int line;    // 1-based line the value starts on
        int column;  // 1-based position of the value in its row
    };
    struct Row {
        int line;
        std::vector<Field> fields;
    };

    // Throws TableError "<source>:<line>:<column>: ..." on broken quoting or invalid UTF-8.
    static std::vector<Row> Parse(std::string_view text, const std::string& source);
};
