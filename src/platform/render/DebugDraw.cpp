/*
 * Collects line segments in one process-wide list while drawing is enabled. Spheres and boxes are
 * broken down into calls to Line, the one place that appends and applies kMaxLines. The backend
 * reads the list through lines and empties it with Clear.
 */
#include "platform/render/DebugDraw.h"

namespace {
struct State {
    bool enabled = false;
    std::vector<DebugLine> lines;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void DebugDraw::Line(Vec3 from, Vec3 to, Color color) {
    State& s = S();
    if (!s.enabled || s.lines.size() >= kMaxLines) return;
    s.lines.push_back({from, to, color});
}

void DebugDraw::WireSphere(Vec3 c, float r, Color color) {
    // Line would drop the segments anyway; leaving here also saves the sines and cosines.
    if (!S().enabled) return;
    // Three great circles are enough to read a radius from any side.
    constexpr int kSegments = 24;
    for (int axis = 0; axis < 3; ++axis) {
        auto at = [&](int i) {
            float a = 2 * kPi * static_cast<float>(i) / kSegments;
            float u = std::cos(a) * r, v = std::sin(a) * r;
            if (axis == 0) return c + Vec3{0, u, v};
            if (axis == 1) return c + Vec3{u, 0, v};
            return c + Vec3{u, v, 0};
        };
        // The last segment ends at at(24), a full turn from at(0), which closes the circle; a
        // sphere takes 3 * 24 = 72 lines.
        for (int i = 0; i < kSegments; ++i) Line(at(i), at(i + 1), color);
    }
}

void DebugDraw::WireBox(Vec3 center, Vec3 size, Quat rotation, Color color) {
    // The matrix already carries the center, so the box sits at local zero; unit scale leaves
    // `size` in world units.
    WireBox(Mat4::TRS(center, rotation, Vec3::One()), Vec3::Zero(), size, color);
}

void DebugDraw::WireBox(const Mat4& m, Vec3 center, Vec3 size, Color color) {
    if (!S().enabled) return;
    Vec3 h = size * 0.5f;
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the positive side in x, y and z: corner 5 (binary 101) is +x,
        // -y, +z.
        Vec3 local{center.x + (i & 1 ? h.x : -h.x), center.y + (i & 2 ? h.y : -h.y), center.z + (i & 4 ? h.z : -h.z)};
        corner[i] = m.MultiplyPoint3x4(local);
    }
    // Each edge joins two corners whose indices differ in one bit.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Line(corner[i], corner[i | bit], color);
}

void DebugDraw::SetEnabled(bool enabled) {
    S().enabled = enabled;
    // Lines still waiting are dropped, so switching on again does not show old ones.
    if (!enabled) S().lines.clear();
}

bool DebugDraw::enabled() { return S().enabled; }
const std::vector<DebugLine>& DebugDraw::lines() { return S().lines; }
void DebugDraw::Clear() { S().lines.clear(); }
