/*
 * Checks the static DebugDraw recorder on its own, with no window: shapes go in, and the tests
 * read back the line segments they were split into. The list and its on/off switch are shared by
 * the whole process, so each test that records leaves the switch off again, usually through a
 * guard object. Nothing is recorded while the switch is off, and switching off empties the list.
 */
#include <gtest/gtest.h>

#include "platform/render/DebugDraw.h"

namespace {
struct DebugDrawOn {
    DebugDrawOn() { DebugDraw::SetEnabled(true); }
    // The destructor also runs when a failed ASSERT returns early, so recorded lines do not leak
    // into the next test.
    ~DebugDrawOn() { DebugDraw::SetEnabled(false); }
};
}  // namespace

TEST(DebugDraw, RecordsNothingWhileOff) {
    DebugDraw::SetEnabled(false);
    DebugDraw::Line({0, 0, 0}, {1, 1, 1});
    DebugDraw::WireSphere({0, 0, 0}, 1);
    DebugDraw::WireBox({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(DebugDraw::lines().empty());
}

TEST(DebugDraw, LinesKeepTheirEndsAndColour) {
    DebugDrawOn on;
    DebugDraw::Line({1, 2, 3}, {4, 5, 6}, Color::Red());
    ASSERT_EQ(DebugDraw::lines().size(), 1u);
    EXPECT_EQ(DebugDraw::lines()[0].from, (Vec3{1, 2, 3}));
    EXPECT_EQ(DebugDraw::lines()[0].to, (Vec3{4, 5, 6}));
    EXPECT_EQ(DebugDraw::lines()[0].color, Color::Red());
    DebugDraw::Clear();
    EXPECT_TRUE(DebugDraw::lines().empty());
}

TEST(DebugDraw, ABoxIsTwelveEdgesThroughItsCorners) {
    DebugDrawOn on;
    DebugDraw::WireBox({10, 0, 0}, {2, 4, 6}, Quat::Identity(), Color::Green());
    const auto& lines = DebugDraw::lines();
    ASSERT_EQ(lines.size(), 12u);
    for (const DebugLine& l : lines) {
        for (Vec3 p : {l.from, l.to}) {
            // Half of the size {2, 4, 6} is 1, 2 and 3, so each end must be a corner of the box
            // around (10, 0, 0).
            EXPECT_NEAR(std::fabs(p.x - 10), 1, 1e-5f);
            EXPECT_NEAR(std::fabs(p.y), 2, 1e-5f);
            EXPECT_NEAR(std::fabs(p.z), 3, 1e-5f);
        }
        // Each edge runs along one axis.
        Vec3 d = l.to - l.from;
        int axes = (std::fabs(d.x) > 1e-5f) + (std::fabs(d.y) > 1e-5f) + (std::fabs(d.z) > 1e-5f);
        EXPECT_EQ(axes, 1);
    }
}

TEST(DebugDraw, ColliderBoxesFollowTheObjectsMatrix) {
    DebugDrawOn on;
    Mat4 m = Mat4::TRS({0, 5, 0}, Quat::Euler(0, 90, 0), {2, 2, 2});
    DebugDraw::WireBox(m, {0, 0, 1}, {1, 1, 1}, Color::White());
    ASSERT_EQ(DebugDraw::lines().size(), 12u);
    Vec3 sum;
    for (const DebugLine& l : DebugDraw::lines()) sum += l.from + l.to;
    // 12 lines have 24 ends, and each corner is shared by three edges, so the plain mean is the
    // box's centre.
    Vec3 centre = sum / 24.0f;
    // Local (0, 0, 1) turned a quarter about y and doubled: world (2, 5, 0).
    EXPECT_NEAR(centre.x, 2, 1e-4f);
    EXPECT_NEAR(centre.y, 5, 1e-4f);
    EXPECT_NEAR(centre.z, 0, 1e-4f);
}

TEST(DebugDraw, ASphereIsThreeCirclesOfItsRadius) {
    DebugDrawOn on;
    DebugDraw::WireSphere({1, 1, 1}, 2);
    ASSERT_FALSE(DebugDraw::lines().empty());
    for (const DebugLine& l : DebugDraw::lines()) EXPECT_NEAR(Vec3::Distance(l.from, {1, 1, 1}), 2, 1e-4f);
}

TEST(DebugDraw, AFrameThatAsksTooMuchIsCapped) {
    DebugDrawOn on;
    // Ten more than fit: the size must stop at the limit.
    for (std::size_t i = 0; i < DebugDraw::kMaxLines + 10; ++i) DebugDraw::Line({}, {1, 0, 0});
    EXPECT_EQ(DebugDraw::lines().size(), DebugDraw::kMaxLines);
}

TEST(DebugDraw, TurningOffDropsWhatWasRecorded) {
    DebugDraw::SetEnabled(true);
    DebugDraw::Line({}, {1, 0, 0});
    DebugDraw::SetEnabled(false);
    EXPECT_TRUE(DebugDraw::lines().empty());
}
