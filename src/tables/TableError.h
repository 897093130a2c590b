// A refused table source or unreadable table file; the text names the file and
// the place in it ("Levels_table.csv:4:5: ...").
#pragma once

#include <stdexcept>
#include <string>

class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
