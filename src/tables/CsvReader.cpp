/*
 * Turns CSV text into rows of fields in one forward pass over the bytes. One index and one line
 * counter are shared by the nested loops: the outer takes a row, the inner a field, quoted or
 * plain. An error throws at once, so a caller gets all the rows or none.
 */
#include "tables/CsvReader.h"

#include <utf8cpp/utf8.h>

#include "tables/TableError.h"

namespace {
[[noreturn]] void Fail(const std::string& source, int line, int column, const std::string& what) {
    throw TableError(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

std::vector<CsvReader::Row> CsvReader::Parse(std::string_view text, const std::string& source) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Row> rows;
    const std::size_t n = text.size();
    std::size_t i = 0;
    int line = 1;
    // Steps over one line break (CRLF, LF or a lone CR) at i.
    auto skipLineEnd = [&] {
        // CRLF is one break, so it raises the line count once.
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        ++i;
        ++line;
    };
    while (i < n) {
        Row row{line, {}};
        const std::size_t rowStart = i;
        while (true) {
            // The line is stored now because a quoted value may run over several lines.
            Field field{{}, line, static_cast<int>(row.fields.size()) + 1};
            if (i < n && text[i] == '"') {
                ++i;
                while (true) {
                    if (i >= n) Fail(source, field.line, field.column, "the quoted value is not closed");
                    const char c = text[i];
                    if (c == '"') {
                        // A doubled quote stands for one: "a""b" is read as a"b.
                        if (i + 1 < n && text[i + 1] == '"') {
                            field.text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (IsLineEnd(c)) {
                        const std::size_t from = i;
                        skipLineEnd();
                        // The break is kept as written, so CRLF stays two bytes in the value.
                        field.text.append(text.substr(from, i - from));
                        continue;
                    }
                    field.text += c;
                    ++i;
                }
                if (i < n && text[i] != ',' && !IsLineEnd(text[i]))
                    Fail(source, line, field.column, "only a comma or a line break may follow a closing quote");
            } else {
                while (i < n && text[i] != ',' && !IsLineEnd(text[i])) {
                    if (text[i] == '"')
                        Fail(source, line, field.column, "a quote inside an unquoted value (quote the whole value)");
                    field.text += text[i++];
                }
            }
            // Splitting before this check works because the bytes of a multi-byte UTF-8 character
            // never equal a comma, quote or line break. The position counts bytes after doubled
            // quotes are merged.
            if (auto bad = utf8::find_invalid(field.text.begin(), field.text.end()); bad != field.text.end())
                Fail(source, field.line, field.column,
                     "invalid UTF-8 at byte " + std::to_string(bad - field.text.begin() + 1) + " of the value");
            row.fields.push_back(std::move(field));
            if (i < n && text[i] == ',') {
                ++i;
                // Goes round again even at the end of the text, so "a," gives two fields, the
                // second empty.
                continue;
            }
            if (i < n) skipLineEnd();
            break;
        }
        // Only a line with nothing on it is blank; one holding just "" is kept as a row with one
        // empty field.
        const bool blank = rowStart >= n || IsLineEnd(text[rowStart]);
        if (!blank) rows.push_back(std::move(row));
    }
    return rows;
}
