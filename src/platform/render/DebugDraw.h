// Lines, spheres and boxes that game code asks to see for one frame. The
// window backend draws them while debug drawing is on (F1) and then clears the
// list; while it is off (and always in headless runs) calls record nothing, so
// they cost almost nothing and never pile up.
#pragma once

#include <vector>

#include "platform/Math.h"

struct DebugLine {
    Vec3 from, to;
    Color color;
};

class DebugDraw {
public:
    static void Line(Vec3 from, Vec3 to, Color color = Color::White());
    static void WireSphere(Vec3 center, float radius, Color color = Color::White());
    // A box of full `size` around `center`, turned by `rotation`.
    static void WireBox(Vec3 center, Vec3 size, Quat rotation = Quat::Identity(), Color color = Color::White());
    // The unit cube around the origin through `localToWorld`: `center` and
    // `size` are in the matrix's local space (a collider's box).
    static void WireBox(const Mat4& localToWorld, Vec3 center, Vec3 size, Color color);

    // --- backend side
    static void SetEnabled(bool enabled);
    static bool enabled();
    static const std::vector<DebugLine>& lines();
    static void Clear();
    // A frame that asks for more lines than this keeps only the first ones.
    static constexpr std::size_t kMaxLines = 200000;
};
