// The working form of an OrientedBox for the overlap test: center, unit axes
// and half-extents in double precision. Built once per box per test (or once
// per step for a box tested against many).
#pragma once

#include <array>

#include "platform/physics/OrientedBox.h"

class BoxFrame {
public:
    using D3 = std::array<double, 3>;

    explicit BoxFrame(const OrientedBox& box);

    // The unit axes of `rotation` (columns of its matrix), snapped onto a
    // right-angle turn when within 1e-6 of one.
    static std::array<D3, 3> AxesOf(Quat rotation);

    // The separating-axis test; see OrientedBox for the touching rule.
    static bool Overlap(const BoxFrame& a, const BoxFrame& b);

    // Half-size along each world axis of the box's world bounds.
    D3 WorldExtents() const;

    D3 center;
    std::array<D3, 3> axes;
    D3 half;
};
