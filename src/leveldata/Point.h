// An integer cell coordinate on a grid: `m_x` along the grid's local x axis,
// `m_y` along its local z axis. A plain value.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Reflection.h"

struct Point {
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;

    constexpr Point() = default;
    constexpr Point(std::int32_t x, std::int32_t y) : m_x(x), m_y(y) {}

    // True only for a Point with the same coordinates; an empty value or a
    // value of any other type (even one holding the same numbers) is unequal.
    bool Equals(const std::any& other) const;
    constexpr bool operator==(const Point&) const = default;
    // Component-wise, wrapping like 32-bit arithmetic instead of overflowing.
    constexpr Point operator+(Point o) const {
        return {static_cast<std::int32_t>(static_cast<std::uint32_t>(m_x) + static_cast<std::uint32_t>(o.m_x)),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(m_y) + static_cast<std::uint32_t>(o.m_y))};
    }
    // "Point(3,-1)"
    std::string ToString() const;
    // The point ToString wrote, or empty for any other text (spaces, leading
    // zeros, numbers outside 32 bits): one text per point, as dictionary keys need.
    static std::optional<Point> FromString(std::string_view text);
    std::size_t GetHashCode() const;

    static const TypeDesc& Reflect();
};

template <>
struct std::hash<Point> {
    std::size_t operator()(const Point& p) const noexcept { return p.GetHashCode(); }
};
