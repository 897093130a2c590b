// The working form of an OrientedBox for the overlap test: center, unit axes
// and half-extents in double precision. Built once per box per test (or once
// per step for a box tested against many).
//
// A box turned by right angles is the same point set as an unturned box with
// its extents permuted; the frame always takes that form (`aligned`), so the
// answer does not depend on which of the two was given, and two aligned boxes
// take a short path with the same result as the full test.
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

    // The separating-axis test; see OrientedBox for the touching rule. The
    // second form builds b's frame only if b is turned.
    static bool Overlap(const BoxFrame& a, const BoxFrame& b);
    static bool Overlap(const BoxFrame& a, const OrientedBox& b);

    // No rotation at all (as opposed to one that snaps to a right angle).
    static bool IsUnturned(Quat q) { return q.x == 0 && q.y == 0 && q.z == 0 && (q.w > 0 || q.w < 0); }

    // Half-size along each world axis of the box's world bounds.
    D3 WorldExtents() const;

    D3 center;
    std::array<D3, 3> axes;
    D3 half;
    bool aligned;  // axes are the world axes
};
