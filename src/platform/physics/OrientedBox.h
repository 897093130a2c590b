// A box in world space: a center, a rotation and half-extents along the
// rotated axes. It is what every box collider becomes for the overlap test.
//
// Touching rule: two boxes overlap when no axis separates them, and a gap of
// exactly 0 separates. Boxes that merely touch (faces, edges or corners) do
// NOT overlap. A role that must overlap the ground it stands on therefore needs
// a collider that reaches a little below its feet: 0.01 units is plenty, and
// 1e-4 already counts near the origin. Float spacing grows with distance from
// the origin (about 6e-5 at z = 1000), so keep intended contacts well above it.
//
// Exactness: the test runs in double precision on the float inputs. A rotation
// within 1e-6 of a right-angle turn is taken as that turn, so boxes turned by
// multiples of 90 degrees touch exactly like unturned ones. Edge-against-edge
// axes allow for rounding, which can make nearly parallel edges count as
// overlapping when within ~1e-6 of the boxes' size of each other.
#pragma once

#include "platform/Math.h"

class OrientedBox {
public:
    OrientedBox() = default;  // a zero-size box at the origin
    // `rotation` need not be normalised; negative half-extents count as positive.
    OrientedBox(Vec3 center, Quat rotation, Vec3 halfExtents);

    // A box collider's world box: `center` and `size` in the object's local
    // space, placed by the object's world position, rotation and scale. Scale
    // may be non-uniform and negative (a mirrored box is the same box).
    static OrientedBox FromCollider(Vec3 center, Vec3 size, Vec3 position, Quat rotation, Vec3 scale);

    Vec3 Center() const { return m_center; }
    Quat Rotation() const { return m_rotation; }
    Vec3 HalfExtents() const { return m_half; }
    // The box's i-th axis (0: x, 1: y, 2: z) in world space.
    Vec3 Axis(int i) const;
    // The smallest world-axis-aligned box that holds this one.
    Box3 Bounds() const;

    // Separating-axis test over the 15 candidate axes, in this box's frame.
    // A NaN in either box means no overlap.
    bool Overlaps(const OrientedBox& other) const;

private:
    Vec3 m_center;
    Quat m_rotation;
    Vec3 m_half;
};
