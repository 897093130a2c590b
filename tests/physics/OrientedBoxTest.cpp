/*
 * The overlap test of oriented boxes is checked against worked cases, against a second method on
 * random boxes and against pairs whose gap is known in advance. Touching counts as apart, while
 * being 1e-4 inside counts as an overlap, and many of the numbers are chosen around that border.
 * Most overlap checks are asked both ways round, since the answer must not depend on which box
 * comes first. The construction from size, scale, rotation and position and the world bounds have
 * tests of their own.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "platform/physics/OrientedBox.h"

namespace {
// Has to stand above the case table, because namespace variables are initialized in the order of
// their definition and the table already uses it. The same holds for kTilt.
const float kRoot2 = std::sqrt(2.0f);

OrientedBox Box(Vec3 center, Vec3 half, Quat rotation = Quat::Identity()) { return {center, rotation, half}; }
OrientedBox Cube(Vec3 center, float half, Quat rotation = Quat::Identity()) {
    return {center, rotation, {half, half, half}};
}

// With eps 0 the values have to be equal, which the quarter turn in the bounds test relies on.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct OverlapCase {
    // Also turned into the test's name, so two cases must still differ after every sign and space
    // has become an underscore.
    const char* name;
    OrientedBox a, b;
    bool overlaps;
};

// Edge case: A turned 45 degrees about z has its top edge along z at
// y = sqrt(2); B turned 45 degrees about x has its bottom edge along x at
// B.y - sqrt(2). No face normal of either box separates them at a small gap;
// only the axis across the two edges (world y) does.
OrientedBox EdgeA() { return Cube({0, 0, 0}, 1, Quat::Euler(0, 0, 45)); }
// A gap of 0.01 puts the center at y = 2.838 and the bottom edge at 1.424, just above A's top edge
// at 1.414. A negative gap makes the edges cross.
OrientedBox EdgeB(float gap) { return Cube({0, 2 * kRoot2 + gap, 0}, 1, Quat::Euler(45, 0, 0)); }

// B turned 45 degrees about y, center on A's diagonal at distance d from A's
// center: A's own face normals never separate the two for d < 1.707, B's face
// does for d >= 0.5 * sqrt(2) + 0.5.
OrientedBox Diagonal(float d) { return Cube({d / kRoot2, 0, d / kRoot2}, 0.5f, Quat::Euler(0, 45, 0)); }

const Quat kTilt = Quat::Euler(10, 20, 30);

// The expected answers come from adding up reaches. Turned 90 degrees about y, a half length of 2
// along z points along x, so the boxes touch at 1 + 2 = 3. On the diagonal A's corner reaches
// 0.707: at distance 1.3 B's face is at 0.8 and clears it, at 1.1 it is at 0.6 and does not.
const OverlapCase kCases[] = {
    {"axis aligned, overlapping", Cube({0, 0, 0}, 1), Cube({1.5f, 0.5f, -0.5f}, 1), true},
    {"axis aligned, apart", Cube({0, 0, 0}, 1), Cube({0, 0, 2.5f}, 1), false},
    {"axis aligned, one inside the other", Cube({0, 0, 0}, 2), Cube({0.5f, 0, 0}, 0.25f), true},
    {"touching faces", Cube({0, 0, 0}, 1), Cube({2, 0.3f, 0.3f}, 1), false},
    {"touching faces, 1e-4 in", Cube({0, 0, 0}, 1), Cube({2 - 1e-4f, 0.3f, 0.3f}, 1), true},
    {"role standing on a tile", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Box({0, 0.75f, 0}, {0.2f, 0.25f, 0.2f}), false},
    {"role 1e-4 into a tile", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Box({0, 0.75f - 1e-4f, 0}, {0.2f, 0.25f, 0.2f}),
     true},
    {"touching edges", Cube({0, 0, 0}, 1), Cube({2, 2, 0}, 1), false},
    {"touching corners", Cube({0, 0, 0}, 1), Cube({2, 2, 2}, 1), false},
    {"turned 90 about y, touching", Box({0, 0, 0}, {1, 1, 2}), Box({3, 0, 0}, {1, 1, 2}, Quat::Euler(0, 90, 0)), false},
    {"turned 90 about y, 1e-4 in", Box({0, 0, 0}, {1, 1, 2}), Box({3 - 1e-4f, 0, 0}, {1, 1, 2}, Quat::Euler(0, 90, 0)),
     true},
    {"turned 180 about x, touching", Box({0, 0, 0}, {1, 1, 1}), Box({0, 2, 0}, {1, 1, 1}, Quat::Euler(180, 0, 0)),
     false},
    {"turned 90 about x and z, touching", Box({0, 0, 0}, {1, 2, 3}), Box({0, 0, 4}, {1, 2, 1}, Quat::Euler(90, 0, 90)),
     false},
    {"45 about y, corner pokes through a face", Cube({0, 0, 0}, 0.5f),
     Cube({0.5f + 0.5f * kRoot2 - 0.01f, 0, 0}, 0.5f, Quat::Euler(0, 45, 0)), true},
    {"45 about y, corner just short of a face", Cube({0, 0, 0}, 0.5f),
     Cube({0.5f + 0.5f * kRoot2 + 0.01f, 0, 0}, 0.5f, Quat::Euler(0, 45, 0)), false},
    {"45 about y on the diagonal, face separates", Cube({0, 0, 0}, 0.5f), Diagonal(1.3f), false},
    {"45 about y on the diagonal, overlapping", Cube({0, 0, 0}, 0.5f), Diagonal(1.1f), true},
    {"edge against edge, apart", EdgeA(), EdgeB(0.01f), false},
    {"edge against edge, crossing", EdgeA(), EdgeB(-0.01f), true},
    {"same tilt, faces overlapping", Cube({0, 0, 0}, 1, kTilt), Cube(kTilt* Vec3{1.99f, 0, 0}, 1, kTilt), true},
    {"same tilt, faces apart", Cube({0, 0, 0}, 1, kTilt), Cube(kTilt* Vec3{2.01f, 0, 0}, 1, kTilt), false},
    {"same tilt, edges overlapping", Cube({0, 0, 0}, 1, kTilt), Cube(kTilt* Vec3{1.99f, 1.99f, 0}, 1, kTilt), true},
    {"tilt differing by 1e-4 degrees, overlapping", Cube({0, 0, 0}, 1, kTilt),
     Cube(kTilt* Vec3{1.99f, 1.99f, 0.5f}, 1, kTilt* Quat::Euler(0, 0, 1e-4f)), true},
    {"flat box across a cube", Box({0, 0, 0}, {3, 0, 3}), Cube({0.5f, 0, 0}, 1), true},
    {"NaN center", Cube({std::numeric_limits<float>::quiet_NaN(), 0, 0}, 1), Cube({0, 0, 0}, 1), false},
};

// The test library finds this by the namespace of its argument, so it has to stay beside the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class OrientedBoxOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OrientedBoxOverlap, MatchesHandCase) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps) << c.name;
    // Swapping the boxes changes whose axes and whose frame are used, so each case covers both
    // roles.
    EXPECT_EQ(c.b.Overlaps(c.a), c.overlaps) << c.name << " (swapped)";
}

INSTANTIATE_TEST_SUITE_P(HandCases, OrientedBoxOverlap, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) {
                             std::string n;
                             // For example, "touching faces, 1e-4 in" becomes
                             // touching_faces__1e_4_in.
                             for (const char* p = info.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
                             return n;
                         });

TEST(OrientedBox, EdgeCaseNeedsTheEdgeAxis) {
    // Guards the hand case above: its world bounds overlap and no face normal
    // of either box separates it.
    OrientedBox a = EdgeA(), b = EdgeB(0.01f);
    const Vec3 axes[] = {a.Axis(0), a.Axis(1), a.Axis(2), b.Axis(0), b.Axis(1), b.Axis(2)};
    // Half the length of the box's shadow on the direction n. As long as the centers are closer
    // along n than the two radii together, n does not separate the boxes.
    auto radius = [](const OrientedBox& box, Vec3 n) {
        Vec3 h = box.HalfExtents();
        return h.x * std::fabs(Vec3::Dot(box.Axis(0), n)) + h.y * std::fabs(Vec3::Dot(box.Axis(1), n)) +
               h.z * std::fabs(Vec3::Dot(box.Axis(2), n));
    };
    for (Vec3 n : axes) {
        // For A's first axis the centers are 2.838 * 0.707 = 2.007 apart, while the radii are 1
        // and 1.707, so this axis leaves the boxes overlapping.
        EXPECT_LT(std::fabs(Vec3::Dot(b.Center() - a.Center(), n)), radius(a, n) + radius(b, n)) << ToString(n);
    }
}

TEST(OrientedBox, FromColliderAppliesScaleThenRotationThenPosition) {
    struct Case {
        const char* name;
        Vec3 center, size, position;
        Quat rotation;
        Vec3 scale;
        Vec3 worldCenter, half, axisX;
    };
    // In the case turned 90 about y, the center (1, 0, 0) is scaled to (2, 0, 0) and then turned
    // to (0, 0, -2). Turning first would leave it at (0, 0, -1), since the scale stretches only x.
    // Negative sizes and scales give positive half extents and leave the axes alone; only the
    // center is mirrored.
    const Case cases[] = {
        {"plain",
         {0, 0.5f, 0},
         {1, 1, 1},
         {10, 0, 0},
         Quat::Identity(),
         {1, 1, 1},
         {10, 0.5f, 0},
         {0.5f, 0.5f, 0.5f},
         {1, 0, 0}},
        {"non-uniform scale",
         {0, 0.5f, 0},
         {1, 1, 1},
         {10, 0, 0},
         Quat::Identity(),
         {2, 4, 1},
         {10, 2, 0},
         {1, 2, 0.5f},
         {1, 0, 0}},
        {"negative scale mirrors the center",
         {1, 0, 0},
         {2, 1, 1},
         {0, 0, 5},
         Quat::Identity(),
         {-2, 1, 1},
         {-2, 0, 5},
         {2, 0.5f, 0.5f},
         {1, 0, 0}},
        {"negative size",
         {0, 0, 0},
         {-2, 1, -4},
         {0, 0, 0},
         Quat::Identity(),
         {1, 1, 1},
         {0, 0, 0},
         {1, 0.5f, 2},
         {1, 0, 0}},
        {"turned 90 about y",
         {1, 0, 0},
         {1, 1, 1},
         {0, 0, 0},
         Quat::Euler(0, 90, 0),
         {2, 1, 1},
         {0, 0, -2},
         {1, 0.5f, 0.5f},
         {0, 0, -1}},
        {"turned and mirrored",
         {0, 0, 1},
         {1, 2, 3},
         {1, 1, 1},
         Quat::Euler(0, 90, 0),
         {1, 1, -1},
         {0, 1, 1},
         {0.5f, 1, 1.5f},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        OrientedBox box = OrientedBox::FromCollider(c.center, c.size, c.position, c.rotation, c.scale);
        // Adds the case's name to failures reported from inside ExpectNear, which does not know
        // which case it is checking.
        SCOPED_TRACE(c.name);
        ExpectNear(box.Center(), c.worldCenter);
        ExpectNear(box.HalfExtents(), c.half);
        ExpectNear(box.Axis(0), c.axisX);
    }
}

TEST(OrientedBox, ScaleDecidesOverlap) {
    // Covers x from 1.4 to 2.4. The unscaled box reaches only to 0.5, the one scaled by 3 or -3 to
    // 1.5.
    OrientedBox other = Cube({1.9f, 0, 0}, 0.5f);
    OrientedBox unscaled = OrientedBox::FromCollider({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, Quat::Identity(), {1, 1, 1});
    OrientedBox stretched = OrientedBox::FromCollider({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, Quat::Identity(), {3, 1, 1});
    OrientedBox mirrored = OrientedBox::FromCollider({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, Quat::Identity(), {-3, 1, 1});
    EXPECT_FALSE(unscaled.Overlaps(other));
    EXPECT_TRUE(stretched.Overlaps(other));
    EXPECT_TRUE(mirrored.Overlaps(other));
    // A turned, stretched box reaches along its own axis, not the world's.
    OrientedBox turned = OrientedBox::FromCollider({0, 0, 0}, {1, 1, 1}, {0, 0, 0}, Quat::Euler(0, 90, 0), {3, 1, 1});
    // The turn has moved the long side to z, so the box reaches only 0.5 along x but 1.5 along z,
    // where the next check finds it.
    EXPECT_FALSE(turned.Overlaps(other));
    EXPECT_TRUE(turned.Overlaps(Cube({0, 0, 1.9f}, 0.5f)));
}

TEST(OrientedBox, BoundsHoldTheTurnedBox) {
    Box3 b = Cube({1, 2, 3}, 0.5f, Quat::Euler(0, 45, 0)).Bounds();
    ExpectNear(b.center, {1, 2, 3});
    // At 45 degrees the half diagonal of the square, 0.707, is the reach in x and z. The height is
    // not affected by a turn about y.
    ExpectNear(b.extents, {0.5f * kRoot2, 0.5f, 0.5f * kRoot2});
    // A quarter turn about y must swap the x and z extents without any rounding left over.
    ExpectNear(Box({0, 0, 0}, {1, 2, 3}, Quat::Euler(0, 90, 0)).Bounds().extents, {3, 2, 1}, 0);
}

// An independent way to decide overlap: two boxes meet iff an edge of one
// meets the other (slab clipping in the other's frame). Decided on shrunk and
// grown copies so that only clear cases are compared with the exact test.
struct Solid {
    Vec3 c, ax[3];
    float h[3];
};
// The rotation is normalized because the clipping compares plain dot products with the half
// lengths, which works only with axes of length 1. Shrinking stops at zero, so a thin box becomes
// flat and not inside out.
Solid SolidOf(const OrientedBox& b, float grow) {
    Quat q = b.Rotation().Normalized();
    Vec3 h = b.HalfExtents();
    return {b.Center(),
            {q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}},
            {std::max(0.0f, h.x + grow), std::max(0.0f, h.y + grow), std::max(0.0f, h.z + grow)}};
}
// Keeps the stretch t0 to t1 of the segment that lies in all slabs looked at so far. If p is at -3
// along an axis, the segment runs 4 units forward and the half length is 1, it enters at (-1 + 3)
// / 4 = 0.5 and would leave at (1 + 3) / 4 = 1. A segment wholly inside keeps 0 to 1 and counts as
// meeting.
bool SegmentMeets(const Solid& s, Vec3 p, Vec3 q) {
    double t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        double a = Vec3::Dot(p - s.c, s.ax[k]), d = Vec3::Dot(q - p, s.ax[k]);
        // A segment running along the slab would divide by almost zero. It is inside the slab for
        // its whole length or not at all, so its start decides.
        if (std::fabs(d) < 1e-12) {
            if (std::fabs(a) > s.h[k]) return false;
            continue;
        }
        double u = (-s.h[k] - a) / d, v = (s.h[k] - a) / d;
        // A segment running against the axis crosses the far side first, so the two crossings
        // change places.
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}
bool EdgeMeets(const Solid& a, const Solid& b) {
    // The bits of i choose the corner: 5 is binary 101, the upper end on axes 0 and 2 and the
    // lower end on axis 1. From there only the edge along axis 1 is taken, and over the eight
    // corners this gives the twelve edges.
    for (int i = 0; i < 8; ++i) {
        Vec3 p = a.c;
        for (int k = 0; k < 3; ++k) p += a.ax[k] * (((i >> k) & 1) ? a.h[k] : -a.h[k]);
        for (int k = 0; k < 3; ++k) {
            if ((i >> k) & 1) continue;  // each edge once, from its lower corner
            if (SegmentMeets(b, p, p + a.ax[k] * (2 * a.h[k]))) return true;
        }
    }
    return false;
}
bool Meet(const OrientedBox& a, const OrientedBox& b, float grow) {
    Solid sa = SolidOf(a, grow), sb = SolidOf(b, grow);
    // Both directions are needed. When a small box lies wholly inside a large one, no edge of the
    // large one comes near it, but the edges of the small one are inside.
    return EdgeMeets(sa, sb) || EdgeMeets(sb, sa);
}

TEST(OrientedBox, AgreesWithEdgeClippingOnRandomBoxes) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-1.5f, 1.5f), half(0.05f, 1.2f), angle(0, 360), tiny(-0.01f, 0.01f);
    auto rotation = [&](int style) {
        switch (style) {
            case 0:
                return Quat::Identity();
            case 1:
                return Quat::Euler(0, angle(rng), 0);
            default:
                return Quat::Euler(angle(rng), angle(rng), angle(rng));
        }
    };
    const float margin = 1e-3f;
    int overlapping = 0, apart = 0;
    for (int n = 0; n < 20000; ++n) {
        // The remainder n % 3 picks the rotation style of a. Where it is not 0, (n / 3) % 3 picks
        // that of b, so every nine rounds go through six different pairs of styles.
        OrientedBox a({pos(rng), pos(rng), pos(rng)}, rotation(n % 3), {half(rng), half(rng), half(rng)});
        // A third of the pairs share a rotation up to a hair: nearly parallel edges.
        Quat rb = n % 3 == 0 ? a.Rotation() * Quat::Euler(tiny(rng), tiny(rng), tiny(rng)) : rotation((n / 3) % 3);
        OrientedBox b({pos(rng), pos(rng), pos(rng)}, rb, {half(rng), half(rng), half(rng)});
        // If the boxes meet even when shrunk, or stay apart even when grown, the answer is clear.
        // Where the two differ, the pair is within the margin of touching and the clipping cannot
        // judge it, so it is left out.
        bool surely = Meet(a, b, -margin), maybe = Meet(a, b, margin);
        if (surely == maybe) {
            ASSERT_EQ(a.Overlaps(b), surely) << "pair " << n;
            ASSERT_EQ(b.Overlaps(a), surely) << "pair " << n;
            (surely ? overlapping : apart)++;
        }
    }
    // Both outcomes must be well represented for the comparison to mean much.
    EXPECT_GT(overlapping, 5000);
    EXPECT_GT(apart, 5000);
}

TEST(OrientedBox, RandomNearlyTouchingPairsFollowTheGap) {
    // Two boxes of one random rotation, side by side along one of their axes
    // with a gap of +-1e-4: the sign of the gap alone decides.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> angle(0, 360), half(0.1f, 2.0f), slide(-0.5f, 0.5f);
    for (int n = 0; n < 2000; ++n) {
        Quat q = Quat::Euler(angle(rng), angle(rng), angle(rng));
        Vec3 ha{half(rng), half(rng), half(rng)}, hb{half(rng), half(rng), half(rng)};
        int axis = n % 3;
        // The sign changes every three rounds, so each of the three axes is tried with both signs
        // in six rounds.
        float gap = (n / 3) % 2 ? 1e-4f : -1e-4f;
        // On the other two axes the shift is at most half of the smaller half length, so the boxes
        // always overlap there and only the chosen axis can separate them.
        float along[3] = {slide(rng) * std::min(ha.x, hb.x), slide(rng) * std::min(ha.y, hb.y),
                          slide(rng) * std::min(ha.z, hb.z)};
        float ea[3] = {ha.x, ha.y, ha.z}, eb[3] = {hb.x, hb.y, hb.z};
        // Half lengths of 1 and 0.5 with a gap of 1e-4 put the center at 1.5001. The offset is in
        // the boxes' own frame and is turned by q before use.
        along[axis] = ea[axis] + eb[axis] + gap;
        Vec3 local{along[0], along[1], along[2]};
        OrientedBox a({0, 0, 0}, q, ha), b(q * local, q, hb);
        ASSERT_EQ(a.Overlaps(b), gap < 0) << "pair " << n;
    }
}
}  // namespace
