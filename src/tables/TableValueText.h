// Table values as CSV text, both ways: what the builder accepts and what the
// dumper prints (which the builder reads back to the same bytes).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tables/TableColumn.h"

class TableValueText {
public:
    // The value, or why the text does not fit the type (in `why`).
    static std::optional<TableValue> Parse(TableFieldType type, std::string_view text, std::string& why);
    static std::string Format(const TableValue& value);
    static std::string_view TypeName(TableFieldType type);
};
