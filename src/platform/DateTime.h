// A point in time: 100-nanosecond ticks since 0001-01-01 00:00:00 on the
// value's own clock, and whether that clock is UTC, local time or no zone at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class DateTimeKind : std::uint8_t { NoZone = 0, Utc = 1, Local = 2 };

struct DateTime {
    std::int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::NoZone;

    constexpr bool operator==(const DateTime&) const = default;

    static constexpr std::int64_t kTicksPerMillisecond = 10000;
    static constexpr std::int64_t kTicksPerSecond = 10000000;
    static constexpr std::int64_t kTicksPerDay = 864000000000;
    // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t kMaxTicks = 3155378975999999999;
    static constexpr std::int64_t kUnixEpochTicks = 621355968000000000;

    // The epoch plus `ms` milliseconds as a UTC value; empty outside
    // 0001-01-01 .. 9999-12-31.
    static std::optional<DateTime> FromUnixMilliseconds(std::int64_t ms);
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour, int minute, int second,
                                             int millisecond, DateTimeKind kind);
    // The local clock's offset from UTC, in ticks, at the given UTC instant.
    static std::int64_t LocalOffsetTicksAt(std::int64_t utcTicks);

    // "YYYY-MM-DDTHH:MM:SS.fffffff", with "Z" for UTC values.
    std::string ToString() const;
    // The form ToString writes (fraction of 1 to 7 digits optional, "Z" for
    // UTC, none for no zone); anything else is empty.
    static std::optional<DateTime> Parse(std::string_view text);
};
