/*
 * Encodes CSV text as a table file: a 4-byte record count, then for each row a 2-byte length and
 * its fields in schema order, numbers big-endian. Build parses the text, ties the header's columns
 * to the schema's, then parses, checks and encodes row by row. A source it refuses ends in a
 * TableError, while a repeated key only logs a warning. BuildFile wraps this with reading the
 * source and writing the result, and touches the output only once Build has returned.
 */
#include "tables/TableBuilder.h"

#include <bit>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "tables/CsvReader.h"
#include "tables/TableError.h"
#include "tables/TableValueText.h"

namespace {
// A record's length field counts itself, like a string's.
constexpr std::size_t kMaxRecordBytes = std::numeric_limits<std::int16_t>::max();
// A string's 2-byte length counts itself too, which leaves 32767 - 2 = 32765 bytes for the text.
constexpr std::size_t kMaxStringBytes = std::numeric_limits<std::int16_t>::max() - 2;

// Appends the low `size` bytes of v, highest first: 258 in 2 bytes gives 01 02. Higher bytes are
// dropped without notice, so callers must check the range beforehand.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutValue(std::vector<std::uint8_t>& out, const TableValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                // The stored length includes its own two bytes: "abc" is written as 00 05 and then
                // its three bytes.
                PutBigEndian(out, v.size() + 2, 2);
                out.insert(out.end(), v.begin(), v.end());
            } else if constexpr (std::is_same_v<V, bool>) {
                PutBigEndian(out, v ? 1 : 0, 2);
            } else if constexpr (std::is_same_v<V, float>) {
                PutBigEndian(out, std::bit_cast<std::uint32_t>(v), 4);
            } else if constexpr (std::is_same_v<V, double>) {
                PutBigEndian(out, std::bit_cast<std::uint64_t>(v), 8);
            } else if constexpr (std::is_same_v<V, LocalBean::Date>) {
                PutBigEndian(out, static_cast<std::uint64_t>(v.time_since_epoch().count()), 8);
            } else {
                // sizeof(V) is 2, 4 or 8 for the three integer types. The cast sign-extends, so -2
                // as a short keeps its pattern and becomes FF FE.
                PutBigEndian(out, static_cast<std::uint64_t>(v), sizeof(V));
            }
        },
        value);
}

// A value as quoted in a message: long ones are cut, on a character boundary.
std::string Shown(const std::string& text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) return "\"" + text + "\"";
    // text[cut] is the first byte left out. If it is a UTF-8 continuation byte, the cut moves back
    // to the character's start: a 3-byte character at 39 to 41 gives a cut of 39 and is dropped
    // whole.
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + text.substr(0, cut) + "...\"";
}

std::string Place(const std::string& source, int line, int column) {
    return source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

std::string ColumnList(const TableSchema& schema) {
    std::string out;
    for (const TableColumn& c : schema.columns) {
        if (!out.empty()) out += ", ";
        out += c.name;
    }
    return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// For each CSV column, the record column it fills.
std::vector<int> MapHeader(const CsvReader::Row& header, const TableSchema& schema, const std::string& source) {
    std::vector<int> toColumn;
    // Holds, per schema column, where the header named it; 0 means not yet.
    std::vector<int> seenAt(schema.columns.size(), 0);
    for (const CsvReader::Field& f : header.fields) {
        const int index = schema.ColumnIndex(f.text);
        if (index < 0) {
            std::string hint;
            for (const TableColumn& c : schema.columns)
                if (SameIgnoringCase(c.name, f.text)) hint = " (did you mean \"" + c.name + "\"?)";
            throw TableError(Place(source, f.line, f.column) + Shown(f.text) + " is not a column of " +
                             schema.recordName + hint + "; its columns are " + ColumnList(schema));
        }
        if (seenAt[static_cast<std::size_t>(index)] != 0)
            throw TableError(Place(source, f.line, f.column) + "column \"" + f.text +
                             "\" is named twice (also in column " +
                             std::to_string(seenAt[static_cast<std::size_t>(index)]) + ")");
        seenAt[static_cast<std::size_t>(index)] = f.column;
        toColumn.push_back(index);
    }
    for (std::size_t i = 0; i < schema.columns.size(); ++i)
        if (seenAt[i] == 0)
            throw TableError(source + ":" + std::to_string(header.line) + ": missing column \"" +
                             schema.columns[i].name + "\" of " + schema.recordName + "; its columns are " +
                             ColumnList(schema));
    // Each schema column was named exactly once, so this is a permutation: a schema of id, name
    // with the header name, id gives {1, 0}.
    return toColumn;
}
}  // namespace

std::vector<std::uint8_t> TableBuilder::Build(std::string_view csv, const TableSchema& schema,
                                              const std::string& source) {
    const std::vector<CsvReader::Row> rows = CsvReader::Parse(csv, source);
    if (rows.empty()) throw TableError(source + ":1: no header row naming the columns of " + schema.recordName);
    const std::vector<int> toColumn = MapHeader(rows.front(), schema, source);
    // Negative when the schema has no such column; the check for repeated keys is then skipped.
    const int keyIndex = schema.ColumnIndex(schema.keyColumn);

    if (rows.size() - 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw TableError(source + ": too many rows for a table file");
    std::vector<std::uint8_t> out;
    PutBigEndian(out, rows.size() - 1, 4);

    std::map<std::string, int> keyLines;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvReader::Row& row = rows[r];
        if (row.fields.size() != toColumn.size()) {
            // Points at the first column where row and header part: 2 values under 3 names give 3,
            // the first one missing, and 4 values give 4, the first one extra.
            const int column = static_cast<int>(std::min(row.fields.size(), toColumn.size())) + 1;
            const std::string what =
                row.fields.size() < toColumn.size()
                    ? "no value for column \"" +
                          schema.columns[static_cast<std::size_t>(toColumn[static_cast<std::size_t>(column - 1)])]
                              .name +
                          "\""
                    : "a value beyond the last column";
            throw TableError(Place(source, row.line, column) + what + " (the row has " +
                             std::to_string(row.fields.size()) + " values, the header names " +
                             std::to_string(toColumn.size()) + " columns)");
        }
        // Kept in schema order, whatever order the CSV uses. The field count matched and toColumn
        // is a permutation, so each slot is filled below.
        std::vector<TableValue> values(schema.columns.size());
        for (std::size_t c = 0; c < row.fields.size(); ++c) {
            const CsvReader::Field& f = row.fields[c];
            const TableColumn& column = schema.columns[static_cast<std::size_t>(toColumn[c])];
            std::string why;
            std::optional<TableValue> v = TableValueText::Parse(column.type, f.text, why);
            if (v && column.type == TableFieldType::String && f.text.size() > kMaxStringBytes) {
                why = "is " + std::to_string(f.text.size()) + " bytes long, more than a string can hold (" +
                      std::to_string(kMaxStringBytes) + ")";
                // Clearing v sends an overlong string through the same throw as a value that
                // failed to parse.
                v.reset();
            }
            if (!v) throw TableError(Place(source, f.line, f.column) + column.name + ": " + Shown(f.text) + " " + why);
            values[static_cast<std::size_t>(toColumn[c])] = std::move(*v);
        }

        std::vector<std::uint8_t> fields;
        for (const TableValue& v : values) PutValue(fields, v);
        // The 2 is the record's own length field. Strings that fit one by one can still be too
        // much together: two of 20000 bytes take 40004 bytes before that field.
        if (fields.size() + 2 > kMaxRecordBytes)
            throw TableError(source + ":" + std::to_string(row.line) + ": the row takes " +
                             std::to_string(fields.size() + 2) + " bytes, more than a record can hold (" +
                             std::to_string(kMaxRecordBytes) + ")");
        PutBigEndian(out, fields.size() + 2, 2);
        out.insert(out.end(), fields.begin(), fields.end());

        if (keyIndex >= 0) {
            const std::string key = TableValueText::Format(values[static_cast<std::size_t>(keyIndex)]);
            auto [it, fresh] = keyLines.emplace(key, row.line);
            if (!fresh) {
                Log::Warning(source + ":" + std::to_string(row.line) + ": " + schema.keyColumn + " " + key +
                             " is already used on line " + std::to_string(it->second) +
                             "; both rows are kept and this one wins in lookups");
                it->second = row.line;
            }
        }
    }
    return out;
}

void TableBuilder::BuildFile(const std::filesystem::path& csvPath, const std::filesystem::path& outPath,
                             const TableSchema& schema) {
    std::error_code ec;
    // With ec a missing path yields false instead of an exception and is then caught by the failed
    // open.
    if (std::filesystem::is_directory(csvPath, ec))
        throw TableError(csvPath.string() + ": is a folder, not a CSV file");
    // Binary mode keeps line ends as stored, so the parser gets the file's own bytes.
    std::ifstream in(csvPath, std::ios::binary);
    if (!in) throw TableError(csvPath.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw TableError(csvPath.string() + ": cannot be read");
    const std::vector<std::uint8_t> bytes = Build(text.str(), schema, csvPath.string());
    if (auto why =
            AtomicFile::Write(outPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        throw TableError(outPath.string() + ": not written: " + *why);
}
