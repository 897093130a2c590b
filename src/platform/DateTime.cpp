/*
 * Converts between tick counts and calendar dates, Unix milliseconds and ISO-style text.
 * DaysFromCivil and CivilFromDays are inverses that carry the calendar arithmetic; FromParts
 * checks its fields before using the first, and ToString splits ticks with the second. Parse reads
 * fixed columns, leaves the range checks to FromParts and adds the fraction itself. Input out of
 * range is refused, except in ToString, which clamps it.
 */
#include "platform/DateTime.h"

#include <cstdio>
#include <ctime>

namespace {
// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end of its year and month lengths
    // follow one formula. 1970-01-01 becomes year 1969, month index 10: era 4, yoe 369, doy 306,
    // doe 135080, and the result is 719162.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719162: days from 0001-01-01 to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 719162;
}

// Undoes DaysFromCivil: 719162 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, which is
// 1970-01-01. January and February belong to the previous March-based year, hence the added 1 in
// the year.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    std::int64_t z = days - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}
}  // namespace

std::optional<DateTime> DateTime::FromUnixMilliseconds(std::int64_t ms) {
    constexpr std::int64_t minMs = -kUnixEpochTicks / kTicksPerMillisecond;
    constexpr std::int64_t maxMs = (kMaxTicks - kUnixEpochTicks) / kTicksPerMillisecond;
    // Checked before multiplying, so the product below cannot overflow.
    if (ms < minMs || ms > maxMs) return std::nullopt;
    return DateTime{kUnixEpochTicks + ms * kTicksPerMillisecond, DateTimeKind::Utc};
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind) {
    // The month test must come before DaysInMonth, which indexes its table with month - 1. A leap
    // second (60) is refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        return std::nullopt;
    std::int64_t t = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kTicksPerDay;
    t += ((hour * 60 + minute) * 60 + second) * kTicksPerSecond + millisecond * kTicksPerMillisecond;
    return DateTime{t, kind};
}

std::int64_t DateTime::LocalOffsetTicksAt(std::int64_t utcTicks) {
    std::time_t secs = static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond);
    std::tm local{};
    // A failed conversion counts as no offset. Otherwise tm_gmtoff is seconds east of UTC: 7200
    // gives 72000000000 ticks.
    if (!localtime_r(&secs, &local)) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::string DateTime::ToString() const {
    // Clamping keeps the year within 1 to 9999, so it fits the four columns Parse expects.
    std::int64_t t = ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks);
    int y, mo, d;
    CivilFromDays(t / kTicksPerDay, y, mo, d);
    std::int64_t inDay = t % kTicksPerDay;
    int h = static_cast<int>(inDay / (3600 * kTicksPerSecond));
    int mi = static_cast<int>(inDay / (60 * kTicksPerSecond) % 60);
    int s = static_cast<int>(inDay / kTicksPerSecond % 60);
    long frac = static_cast<long>(inDay % kTicksPerSecond);
    char buf[80];
    // Local values get no suffix either, so Parse reads them back as NoZone.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07ld%s", y, mo, d, h, mi, s, frac,
                  kind == DateTimeKind::Utc ? "Z" : "");
    return buf;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    auto num = [&](std::size_t at, std::size_t n, int& out) {
        if (at + n > text.size()) return false;
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    // The length test comes first because the separators are indexed directly.
    if (text.size() < 19 || !num(0, 4, y) || text[4] != '-' || !num(5, 2, mo) || text[7] != '-' || !num(8, 2, d) ||
        text[10] != 'T' || !num(11, 2, h) || text[13] != ':' || !num(14, 2, mi) || text[16] != ':' || !num(17, 2, s))
        return std::nullopt;
    std::size_t at = 19;
    std::int64_t frac = 0;
    if (at < text.size() && text[at] == '.') {
        std::size_t digits = 0;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
            if (digits == 7) return std::nullopt;
            frac = frac * 10 + (text[at] - '0');
        }
        if (digits == 0) return std::nullopt;
        // Scales a short fraction up to ticks: ".5" reads as 5 and is padded to 5000000.
        for (; digits < 7; ++digits) frac *= 10;
    }
    DateTimeKind kind = DateTimeKind::NoZone;
    if (at < text.size() && text[at] == 'Z') {
        kind = DateTimeKind::Utc;
        ++at;
    }
    if (at != text.size()) return std::nullopt;
    auto base = FromParts(y, mo, d, h, mi, s, 0, kind);
    if (!base) return std::nullopt;
    // Added here because FromParts takes whole milliseconds and would lose the last four digits.
    base->ticks += frac;
    return base;
}
