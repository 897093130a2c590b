/*
 * Builds boxes from collider settings and answers questions about them by way of BoxFrame, so that
 * axes, bounds and overlaps all follow the same snapped rotation.
 */
#include "platform/physics/OrientedBox.h"

#include <cmath>

#include "platform/physics/BoxFrame.h"

namespace {
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

// Half-extents are made non-negative here, so a mirroring scale gives the same size as its
// positive twin.
OrientedBox::OrientedBox(Vec3 center, Quat rotation, Vec3 halfExtents)
    : m_center(center), m_rotation(rotation), m_half(Abs(halfExtents)) {}

OrientedBox OrientedBox::FromCollider(Vec3 center, Vec3 size, Vec3 position, Quat rotation, Vec3 scale) {
    // Placed with the test's own axes, so a right-angle turn lands the center
    // exactly where the overlap test will look for the box.
    auto axes = BoxFrame::AxesOf(rotation);
    // Scaled before turning: center (1, 0, 0), scale 2, a 90 degree turn about y and position (10,
    // 0, 0) give (10, 0, -2).
    double c[3] = {double(center.x) * scale.x, double(center.y) * scale.y, double(center.z) * scale.z};
    double w[3] = {position.x, position.y, position.z};
    for (int k = 0; k < 3; ++k) w[k] += axes[0][k] * c[0] + axes[1][k] * c[1] + axes[2][k] * c[2];
    Vec3 world{float(w[0]), float(w[1]), float(w[2])};
    return OrientedBox(world, rotation, Vec3::Scale(size, scale) * 0.5f);
}

Vec3 OrientedBox::Axis(int i) const {
    auto a = BoxFrame::AxesOf(m_rotation)[i];
    return {float(a[0]), float(a[1]), float(a[2])};
}

Box3 OrientedBox::Bounds() const {
    auto e = BoxFrame(*this).WorldExtents();
    return {m_center, {float(e[0]), float(e[1]), float(e[2])}};
}

bool OrientedBox::Overlaps(const OrientedBox& other) const { return BoxFrame::Overlap(BoxFrame(*this), other); }
