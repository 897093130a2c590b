/*
 * Turns CSV text into typed table values and back. Parse() trims the padding, then picks a number,
 * date or boolean reader by field type; on failure it returns nothing and leaves in `why` a phrase
 * without a subject, for the caller to put the value's name before. Format() picks the writer from
 * the type the value holds, and its numbers and dates take forms the readers here accept.
 */
#include "tables/TableValueText.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace {
using namespace std::chrono;

// Strips spaces and tabs only and returns a view into the same bytes. Text that is all padding
// comes back empty, which the number, date and boolean readers refuse.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

template <typename N>
std::optional<TableValue> ParseNumber(std::string_view s, std::string& why, std::string_view typeName) {
    // from_chars takes no leading plus, so one is dropped, but only before a digit or a point:
    // "+5" reads as 5, while "+-5" keeps its plus and fails.
    if (s.size() > 1 && s.front() == '+' && (s[1] == '.' || (s[1] >= '0' && s[1] <= '9'))) s.remove_prefix(1);
    N v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // For example, 70000 as a 16-bit integer gives "does not fit a 16-bit integer (-32768 to
    // 32767)".
    if (ec == std::errc::result_out_of_range) {
        why = "does not fit a " + std::string(typeName);
        if constexpr (std::is_integral_v<N>)
            why += " (" + std::to_string(std::numeric_limits<N>::min()) + " to " +
                   std::to_string(std::numeric_limits<N>::max()) + ")";
        return std::nullopt;
    }
    // from_chars stops without an error at the first character it cannot use. Comparing `end` with
    // the end of the text is what refuses "12abc", and "1.5" for an integer.
    bool bad = ec != std::errc() || end != s.data() + s.size() || s.empty();
    // from_chars also reads "inf" and "nan" as floating values, so they are refused here.
    if constexpr (std::is_floating_point_v<N>) bad = bad || !std::isfinite(v);
    if (bad) {
        why = (std::is_floating_point_v<N> ? "is not a finite " : "is not a ") + std::string(typeName);
        return std::nullopt;
    }
    return TableValue(v);
}

// Reads exactly `count` digits from `at`, with no sign or space allowed. `out` may hold a partial
// number when this returns false.
bool Digits(std::string_view s, std::size_t at, std::size_t count, int& out) {
    if (at + count > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD HH:MM:SS.mmm" (a 'T' may stand for the space).
std::optional<TableValue> ParseDate(std::string_view s, std::string& why) {
    // Set up front so that every refusal below carries it. It stays set on success too, so `why`
    // means something only when no value is returned.
    why = "is not a date (YYYY-MM-DD, YYYY-MM-DD HH:MM:SS or YYYY-MM-DD HH:MM:SS.mmm, years 1 to 9999)";
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    // The order matters: the length is checked before s[4] and s[7] are read.
    if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
        !Digits(s, 8, 2, d))
        return std::nullopt;
    // Past the bare date only 19 or 23 characters will do, so "12:30" without seconds and a
    // fraction of one or two digits are both refused.
    if (s.size() > 10) {
        if (s.size() < 19 || (s[10] != ' ' && s[10] != 'T') || !Digits(s, 11, 2, h) || s[13] != ':' ||
            !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, sec))
            return std::nullopt;
        if (s.size() > 19 && (s.size() != 23 || s[19] != '.' || !Digits(s, 20, 3, ms))) return std::nullopt;
    }
    const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ok() knows month lengths and leap years: 2023-02-29 fails, 2024-02-29 passes. A leap second,
    // written as 60, is refused.
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    // No time zone is applied: 1970-01-02 00:00:01.500 becomes 86,401,500 ms after the epoch.
    const auto t = sys_days(ymd) + hours(h) + minutes(mi) + seconds(sec) + milliseconds(ms);
    return TableValue(LocalBean::Date(time_point_cast<milliseconds>(t)));
}

std::string FormatDate(LocalBean::Date t) {
    // Rounds down, not towards zero, so the time of day is never negative: 1 ms before the epoch
    // falls on 1969-12-31, at 23:59:59.999.
    const auto dayStart = floor<days>(t);
    const year_month_day ymd{dayStart};
    const hh_mm_ss hms{t - dayStart};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    std::string out = buf;
    // Written only when non-zero and padded to three digits, so 7 prints as ".007", the width
    // ParseDate() demands.
    if (const auto ms = hms.subseconds().count(); ms != 0) {
        std::snprintf(buf, sizeof buf, ".%03d", static_cast<int>(ms));
        out += buf;
    }
    return out;
}

template <typename F>
std::string FormatFloating(F v) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same value of
    // type F. A float 0.1 prints as "0.1"; widened to double first, it would print a long tail of
    // digits.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}
}  // namespace

std::string_view TableValueText::TypeName(TableFieldType type) {
    switch (type) {
        case TableFieldType::Short:
            return "16-bit integer";
        case TableFieldType::Int:
            return "32-bit integer";
        case TableFieldType::Long:
            return "64-bit integer";
        case TableFieldType::Bool:
            return "boolean";
        case TableFieldType::Float:
            return "single float";
        case TableFieldType::Double:
            return "double float";
        case TableFieldType::Date:
            return "date";
        case TableFieldType::String:
            return "string";
    }
    return "value";
}

std::optional<TableValue> TableValueText::Parse(TableFieldType type, std::string_view text, std::string& why) {
    const std::string_view name = TypeName(type);
    // Any text is a valid string, even an empty one; every other type refuses empty text.
    if (type == TableFieldType::String) return TableValue(std::string(text));
    // A spreadsheet may pad numbers; strings keep their spaces.
    const std::string_view s = TrimSpaces(text);
    switch (type) {
        case TableFieldType::Short:
            return ParseNumber<std::int16_t>(s, why, name);
        case TableFieldType::Int:
            return ParseNumber<std::int32_t>(s, why, name);
        case TableFieldType::Long:
            return ParseNumber<std::int64_t>(s, why, name);
        case TableFieldType::Float:
            return ParseNumber<float>(s, why, name);
        case TableFieldType::Double:
            return ParseNumber<double>(s, why, name);
        case TableFieldType::Date:
            return ParseDate(s, why);
        case TableFieldType::Bool: {
            std::string lower;
            // Lowers ASCII letters only, whatever the locale, so "TRUE" and "True" both match.
            for (char c : s) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (lower == "1" || lower == "true") return TableValue(true);
            if (lower == "0" || lower == "false") return TableValue(false);
            why = "is not a boolean (true, false, 1 or 0)";
            return std::nullopt;
        }
        case TableFieldType::String:
            break;
    }
    why = "has an unknown type";
    return std::nullopt;
}

std::string TableValueText::Format(const TableValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The bool test must come before the last branch, where to_string would print 1 or 0.
            // Strings are returned as they are, without CSV quoting.
            if constexpr (std::is_same_v<V, std::string>)
                return v;
            else if constexpr (std::is_same_v<V, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<V, LocalBean::Date>)
                return FormatDate(v);
            else if constexpr (std::is_floating_point_v<V>)
                return FormatFloating(v);
            else
                return std::to_string(v);
        },
        value);
}
