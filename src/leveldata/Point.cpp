/*
 * Turns a cell coordinate into text and back, compares it with type-erased values and hashes it.
 * The parser mirrors the printer exactly, so a change to the text form must be made in both.
 */
#include "leveldata/Point.h"

#include <charconv>

bool Point::Equals(const std::any& other) const {
    // The pointer form of any_cast gives null for another type or an empty value, where the
    // reference form would throw.
    const Point* p = std::any_cast<Point>(&other);
    return p && *p == *this;
}

std::string Point::ToString() const { return "Point(" + std::to_string(m_x) + "," + std::to_string(m_y) + ")"; }

std::optional<Point> Point::FromString(std::string_view text) {
    constexpr std::string_view head = "Point(";
    // At least four characters must follow the head: a digit, the comma, a digit and the closing
    // bracket, as in "Point(0,0)".
    if (text.substr(0, head.size()) != head || text.size() < head.size() + 4 || text.back() != ')') return std::nullopt;
    const std::string_view inner = text.substr(head.size(), text.size() - head.size() - 1);
    const auto comma = inner.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view s) -> std::optional<std::int32_t> {
        std::int32_t v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // Printing the number back rejects spellings that from_chars accepts, such as "007" and
        // "-0".
        if (ec != std::errc() || end != s.data() + s.size() || std::to_string(v) != s) return std::nullopt;
        return v;
    };
    auto x = number(inner.substr(0, comma)), y = number(inner.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Point(*x, *y);
}

std::size_t Point::GetHashCode() const {
    // Going through uint32 first keeps a negative m_y from sign-extending over the upper half,
    // which holds m_x.
    std::uint64_t packed =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m_x)) << 32) | static_cast<std::uint32_t>(m_y);
    return std::hash<std::uint64_t>{}(packed);
}

const TypeDesc& Point::Reflect() {
    static const TypeDesc d = MakeRecord<Point>("Point", {HB_FIELD(Point, m_x), HB_FIELD(Point, m_y)});
    return d;
}
