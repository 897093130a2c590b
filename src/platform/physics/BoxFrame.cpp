#include "platform/physics/BoxFrame.h"

#include <cmath>

namespace {
// A float quaternion for a right angle leaves ~1e-7 where the turn has 0.
constexpr double kSnap = 1e-6;
// The axis of two nearly parallel edges is tiny and its direction mostly
// rounding; this slack stops it from separating boxes that overlap. It widens
// only the nine edge tests, never the six face tests, so face contacts stay
// exact. Double rounding is ~1e-16; the slack stays far above it.
constexpr double kEdgeSlack = 1e-12;

double Dot(const BoxFrame::D3& a, const BoxFrame::D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

const std::array<BoxFrame::D3, 3> kWorldAxes{BoxFrame::D3{1, 0, 0}, BoxFrame::D3{0, 1, 0}, BoxFrame::D3{0, 0, 1}};

// What the full test reduces to when both boxes lie along the world axes: its
// edge axes then only repeat the face axes, with slack.
bool IntervalsOverlap(const BoxFrame::D3& ac, const BoxFrame::D3& ah, const BoxFrame::D3& bc, const BoxFrame::D3& bh) {
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(bc[k] - ac[k]) < ah[k] + bh[k])) return false;
    }
    return true;
}
}  // namespace

std::array<BoxFrame::D3, 3> BoxFrame::AxesOf(Quat rotation) {
    if (IsUnturned(rotation)) return kWorldAxes;
    double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    double len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len < 1e-12) return kWorldAxes;  // no rotation given; a NaN carries on
    x /= len, y /= len, z /= len, w /= len;
    std::array<D3, 3> m{D3{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                        D3{2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                        D3{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    // All or nothing: snapping some axes and not others would bend the frame.
    std::array<D3, 3> snapped{};
    for (int c = 0; c < 3; ++c) {
        int big = -1;
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(m[c][k]) >= kSnap) {
                if (big >= 0) return m;
                big = k;
            }
        }
        if (big < 0) return m;
        snapped[c][big] = m[c][big] > 0 ? 1.0 : -1.0;
    }
    return snapped;
}

BoxFrame::BoxFrame(const OrientedBox& box)
    : center{box.Center().x, box.Center().y, box.Center().z},
      axes(kWorldAxes),
      half{box.HalfExtents().x, box.HalfExtents().y, box.HalfExtents().z},
      aligned(true) {
    if (IsUnturned(box.Rotation())) return;
    axes = AxesOf(box.Rotation());
    // Right-angle turns come out of AxesOf exact: each axis one signed unit.
    D3 world{};
    for (int i = 0; i < 3 && aligned; ++i) {
        int unit = -1, zeros = 0;
        for (int k = 0; k < 3; ++k) {
            if (axes[i][k] == 0) ++zeros;
            if (std::fabs(axes[i][k]) == 1) unit = k;
        }
        aligned = unit >= 0 && zeros == 2;
        if (aligned) world[unit] = half[i];
    }
    if (aligned) {
        axes = kWorldAxes;
        half = world;
    }
}

BoxFrame::D3 BoxFrame::WorldExtents() const {
    D3 e{};
    for (int k = 0; k < 3; ++k) {
        e[k] = std::fabs(axes[0][k]) * half[0] + std::fabs(axes[1][k]) * half[1] + std::fabs(axes[2][k]) * half[2];
    }
    return e;
}

bool BoxFrame::Overlap(const BoxFrame& a, const OrientedBox& b) {
    if (a.aligned && IsUnturned(b.Rotation())) {
        Vec3 c = b.Center(), h = b.HalfExtents();
        return IntervalsOverlap(a.center, a.half, D3{c.x, c.y, c.z}, D3{h.x, h.y, h.z});
    }
    return Overlap(a, BoxFrame(b));
}

bool BoxFrame::Overlap(const BoxFrame& a, const BoxFrame& b) {
    if (a.aligned && b.aligned) return IntervalsOverlap(a.center, a.half, b.center, b.half);
    const D3& ae = a.half;
    const D3& be = b.half;
    // b's axes in a's frame.
    double r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]);
        }
    }
    const D3 d{b.center[0] - a.center[0], b.center[1] - a.center[1], b.center[2] - a.center[2]};
    const double t[3] = {Dot(d, a.axes[0]), Dot(d, a.axes[1]), Dot(d, a.axes[2])};

    // Written as "overlaps on this axis" so that a NaN fails the test.
    for (int i = 0; i < 3; ++i) {
        double rb = be[0] * absR[i][0] + be[1] * absR[i][1] + be[2] * absR[i][2];
        if (!(std::fabs(t[i]) < ae[i] + rb)) return false;
    }
    for (int j = 0; j < 3; ++j) {
        double ra = ae[0] * absR[0][j] + ae[1] * absR[1][j] + ae[2] * absR[2][j];
        // Projected straight from d: rebuilding it from t and r would add rounding.
        if (!(std::fabs(Dot(d, b.axes[j])) < ra + be[j])) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Axis a_i x b_j in a's frame, left unnormalised: both sides scale alike.
            double ra = ae[i1] * (absR[i2][j] + kEdgeSlack) + ae[i2] * (absR[i1][j] + kEdgeSlack);
            double rb = be[j1] * (absR[i][j2] + kEdgeSlack) + be[j2] * (absR[i][j1] + kEdgeSlack);
            double dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (!(std::fabs(dist) < ra + rb)) return false;
        }
    }
    return true;
}
