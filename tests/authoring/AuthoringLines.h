// Reading the frame's debug lines back: by colour, and the centre and radius
// of a wire sphere.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/DebugDraw.h"

inline constexpr Color kHalfGreen{0, 1, 0, 0.5f};
inline constexpr Color kBlue{0, 0, 1, 1};

inline std::vector<DebugLine> LinesIn(Color color) {
    std::vector<DebugLine> out;
    for (const DebugLine& l : DebugDraw::lines())
        if (l.color == color) out.push_back(l);
    return out;
}

inline std::vector<DebugLine> LinesFrom(std::size_t first) {
    const std::vector<DebugLine>& all = DebugDraw::lines();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
}

// Lines whose two ends both lie `radius` from `center`: the wire sphere there.
inline std::vector<DebugLine> SphereLines(const std::vector<DebugLine>& lines, Vec3 center, float radius) {
    std::vector<DebugLine> out;
    for (const DebugLine& l : lines)
        if (std::abs((l.from - center).Length() - radius) < 1e-4f &&
            std::abs((l.to - center).Length() - radius) < 1e-4f)
            out.push_back(l);
    return out;
}

inline ::testing::AssertionResult NearVec(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    if ((a - b).Length() < tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// Every recorded line has finite ends.
inline bool AllFinite() {
    auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    return std::all_of(DebugDraw::lines().begin(), DebugDraw::lines().end(),
                       [&](const DebugLine& l) { return finite(l.from) && finite(l.to); });
}

// Debug drawing on for the test, off (and cleared) after it.
class DebugDrawOn {
public:
    DebugDrawOn() {
        DebugDraw::SetEnabled(true);
        DebugDraw::Clear();
    }
    ~DebugDrawOn() { DebugDraw::SetEnabled(false); }
    DebugDrawOn(const DebugDrawOn&) = delete;
    DebugDrawOn& operator=(const DebugDrawOn&) = delete;
};
