/*
 * Turns the bytes of a table file back into CSV and lists the problems it meets on the way. Dump
 * reads the record count, then has a new bean from the schema read each record from where the last
 * one ended. During that read StringFailureSink picks string failures out of the log;
 * NonUtf8Strings may then read the record again to look at the stored bytes. A record that cannot
 * be finished ends the dump, and the rows so far are kept.
 */
#include "tables/TableDumper.h"

#include <utf8cpp/utf8.h>

#include <exception>
#include <string_view>

#include "platform/Log.h"
#include "tables/TableValueText.h"

namespace {
// Matched exactly as spelled, so it must stay the same as the start of the line the string reader
// logs.
constexpr std::string_view kStringFailure = "get string ecode error ";

// While alive, takes the string reader's failure lines (which it logs and
// otherwise survives) so that a dump can count them as problems.
class StringFailureSink : public LogSink {
public:
    explicit StringFailureSink(std::vector<std::string>& problems) : m_problems(problems) { Log::AddSink(this); }
    ~StringFailureSink() override { Log::RemoveSink(this); }
    StringFailureSink(const StringFailureSink&) = delete;
    StringFailureSink& operator=(const StringFailureSink&) = delete;
    void Write(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Info && text.starts_with(kStringFailure))
            m_problems.push_back(std::string(text.substr(kStringFailure.size())));
    }

private:
    std::vector<std::string>& m_problems;
};
// The string columns of the record at `start` whose stored bytes are not UTF-8.
// The game shows them with U+FFFD in place, so their dump would not build back
// to the same bytes. Read column by column on a record of its own; the record
// has been read whole once already, so this cannot run past the data.
std::vector<std::string> NonUtf8Strings(const TableSchema& schema, const std::shared_ptr<const LocalBean::Bytes>& raws,
                                        int start) {
    std::vector<std::string> columns, ignored;
    // Declared after `ignored`, so it leaves the log before that list is destroyed.
    StringFailureSink quiet(ignored);
    std::unique_ptr<LocalBean> bean = schema.make();
    bean->raws = raws;
    bean->position = start;
    // Reading the length also moves the position on to the first column.
    bean->messageLength = bean->readShort();
    for (const TableColumn& c : schema.columns) {
        const int before = bean->position;
        c.read(*bean);
        // Every column is read, since that moves the position, but only strings are checked. The
        // text starts after the 2-byte length: "abc" read from 10 ends at 15 and spans 12 to 15. A
        // read that ended before 12 would have no text to check.
        if (c.type != TableFieldType::String || bean->position < before + 2) continue;
        const auto first = raws->begin() + before + 2, end = raws->begin() + bean->position;
        if (!utf8::is_valid(first, end)) columns.push_back(c.name);
    }
    return columns;
}
}  // namespace

std::string TableDumper::Quote(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

TableDumper::Result TableDumper::Dump(std::span<const std::uint8_t> bytes, const TableSchema& schema,
                                      const std::string& source) {
    Result result;
    for (std::size_t i = 0; i < schema.columns.size(); ++i) {
        if (i) result.csv += ',';
        result.csv += Quote(schema.columns[i].name);
    }
    result.csv += '\n';

    if (bytes.size() < 4) {
        result.problems.push_back(source + ": the record count needs 4 bytes, " + std::to_string(bytes.size()) +
                                  " bytes in all");
        return result;
    }
    auto raws = std::make_shared<const LocalBean::Bytes>(bytes.begin(), bytes.end());
    // Unsigned casts keep the shift by 24 out of an int's sign bit; 00 00 01 02 gives 258.
    const std::int32_t count = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) << 24 |
                                                         static_cast<std::uint32_t>(bytes[1]) << 16 |
                                                         static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3]);
    // A negative count is only noted here: the loop below then runs zero times and any bytes after
    // the count are reported as unread.
    if (count < 0) result.problems.push_back(source + ": the record count is negative (" + std::to_string(count) + ")");
    int pos = 4;
    for (std::int32_t i = 0; i < count; ++i) {
        const int start = pos;
        std::unique_ptr<LocalBean> bean = schema.make();
        std::vector<std::string> stringFailures;
        try {
            // Lives for this one read, so the failures it takes belong to this record.
            StringFailureSink sink(stringFailures);
            pos = bean->readFromBytes(raws, pos);
        } catch (const std::exception& e) {
            result.problems.push_back(source + ": record " + std::to_string(i + 1) + " of " + std::to_string(count) +
                                      ": " + e.what());
            return result;
        }
        for (const std::string& f : stringFailures)
            result.problems.push_back(source + ": record " + std::to_string(i + 1) + ": " + f);
        // The game does not use the stored length; the builder always writes the true one.
        if (pos >= 0 && bean->getLength() != pos - start)
            result.problems.push_back(source + ": record " + std::to_string(i + 1) + " says it is " +
                                      std::to_string(bean->getLength()) + " bytes long but holds " +
                                      std::to_string(pos - start));
        if (stringFailures.empty())
            for (const std::string& column : NonUtf8Strings(schema, raws, start))
                result.problems.push_back(source + ": record " + std::to_string(i + 1) + ": " + column +
                                          " holds bytes that are not UTF-8 (shown as U+FFFD)");
        for (std::size_t c = 0; c < schema.columns.size(); ++c) {
            if (c) result.csv += ',';
            result.csv += Quote(TableValueText::Format(schema.columns[c].get(*bean)));
        }
        result.csv += '\n';
        // Checked after the row is written, so what the record did yield stays in the CSV. A
        // negative pos is no offset, so neither the next read nor the cast below may see it.
        if (pos < 0) {
            result.problems.push_back(source + ": record " + std::to_string(i + 1) + " reports itself incomplete");
            return result;
        }
    }
    // With a count of 0 and 6 bytes in all, pos is still 4 and 2 bytes are reported.
    if (static_cast<std::size_t>(pos) < bytes.size())
        result.problems.push_back(source + ": " + std::to_string(bytes.size() - static_cast<std::size_t>(pos)) +
                                  " bytes after the last record are not read");
    return result;
}
