#include "leveldata/Point.h"

bool Point::Equals(const std::any& other) const {
    const Point* p = std::any_cast<Point>(&other);
    return p && *p == *this;
}

std::string Point::ToString() const { return "Point(" + std::to_string(m_x) + "," + std::to_string(m_y) + ")"; }

std::size_t Point::GetHashCode() const {
    std::uint64_t packed =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m_x)) << 32) | static_cast<std::uint32_t>(m_y);
    return std::hash<std::uint64_t>{}(packed);
}

const TypeDesc& Point::Reflect() {
    static const TypeDesc d = MakeRecord<Point>("Point", {HB_FIELD(Point, m_x), HB_FIELD(Point, m_y)});
    return d;
}
