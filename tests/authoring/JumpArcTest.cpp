// The jump trigger's arc in the authoring view: 0.2-long yellow steps along
// the trigger's forward axis, raised by h - (4h / d^2)(s - d/2)^2, in
// max(3, ceil(10.5 d)) segments, then a green mark at m_debugPercent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/AuthoringLines.h"
#include "motiontriggers/TriggerLevel.h"
#include "play/TriggerBoxJump.h"

namespace {

class JumpArcTest : public TriggerLevel {
protected:
    // Turns the trigger about y only, so its forward axis stays level. Passing nullopt gives a
    // trigger without a jump. The reference comes back undrawn, so a test can still set
    // m_debugPercent before OnDraw.
    TriggerBoxJump& Jump(Vec3 position, float yaw, std::optional<JumpData> jump) {
        TriggerBoxJump& t = Trigger<TriggerBoxJump>("Jump", position);
        t.transform().SetEulerAngles({0, yaw, 0});
        t.m_data.jumpData = jump;
        return t;
    }
    // The lines drawn after the last arc line: the mark.
    static std::vector<DebugLine> MarkLines() {
        const std::vector<DebugLine>& all = DebugDraw::lines();
        // One past the last yellow line. With no yellow line it stays 0 and the whole list is
        // returned. Position is used rather than colour because the trigger's collider is drawn
        // green too.
        std::size_t after = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].color == Color::Yellow()) after = i + 1;
        return LinesFrom(after);
    }
    // Averages both ends of each line, hence the division by twice the count. An empty list would
    // divide by zero, so callers check for lines first.
    static Vec3 MeanOfEnds(const std::vector<DebugLine>& lines) {
        Vec3 sum{};
        for (const DebugLine& l : lines) sum += l.from + l.to;
        return sum * (1.0f / static_cast<float>(2 * lines.size()));
    }

    DebugDrawOn debug;
};

// The forward axis and segment count are written out by hand, so the test does not take them from
// the code it checks.
struct ArcCase {
    const char* name;
    float height, distance, yaw;
    Vec3 position;
    Vec3 forward;
    std::size_t segments;
};
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

// Counts follow the formula: d = 3 gives 31.5, so 32; d = 2 gives exactly 21; d = 0.1 gives 2,
// lifted to the minimum of 3; d = 0.3 gives 3.15, so 4, just past that minimum.
const ArcCase kArcs[] = {
    {"unit", 1, 1, 0, {0, 0, 5}, {0, 0, 1}, 11},
    {"long_and_high", 2, 3, 0, {1, 2, 0}, {0, 0, 1}, 32},
    {"even_count", 1, 2, 0, {0, 0, 0}, {0, 0, 1}, 21},
    {"short_keeps_three", 1, 0.1f, 0, {0, 0, 0}, {0, 0, 1}, 3},
    {"just_over_three", 1, 0.3f, 0, {0, 0, 0}, {0, 0, 1}, 4},
    {"turned_right", 1, 2, 90, {3, 0, 4}, {1, 0, 0}, 21},
    {"turned_back", 0.5f, 1, 180, {0, 1, 0}, {0, 0, -1}, 11},
};

class JumpArcCases : public JumpArcTest, public ::testing::WithParamInterface<ArcCase> {};

}  // namespace

TEST_P(JumpArcCases, StepsAlongTheForwardAxisOnTheParabola) {
    const ArcCase& c = GetParam();
    Jump(c.position, c.yaw, JumpData{c.height, c.distance}).OnDraw();
    const std::vector<DebugLine> arc = LinesIn(Color::Yellow());
    ASSERT_EQ(arc.size(), c.segments);
    // At s = 0 the rise is h - (4h / d^2)(d^2 / 4) = 0, so the arc begins at the trigger itself.
    EXPECT_TRUE(NearVec(arc.front().from, c.position));
    // Starts below any height, because steps past the landing can be negative.
    float top = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < arc.size(); ++i) {
        // Segment i ends at step i + 1; the start of segment 0 is s = 0.
        const float s = 0.2f * static_cast<float>(i + 1);
        // The curve goes on below the ground past the landing: with h = 1 and d = 0.1 the first
        // step, s = 0.2, is at 1 - 400 * 0.15^2 = -8.
        const float rise =
            c.height - (4 * c.height / (c.distance * c.distance)) * (s - c.distance / 2) * (s - c.distance / 2);
        EXPECT_TRUE(NearVec(arc[i].to, c.position + c.forward * s + Vec3{0, rise, 0})) << "segment " << i;
        if (i > 0) {
            // Compared exactly, without a tolerance: the arc must be one unbroken line.
            EXPECT_EQ(arc[i].from, arc[i - 1].to) << "segment " << i;
        }
        top = std::max(top, arc[i].to.y);
    }
    // Never above the apex; the apex itself is a step when d/2 is a multiple of 0.2.
    EXPECT_LE(top, c.position.y + c.height + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Arcs, JumpArcCases, ::testing::ValuesIn(kArcs),
                         [](const ::testing::TestParamInfo<ArcCase>& i) { return std::string(i.param.name); });

TEST_F(JumpArcTest, UnitArcPointsAsWorkedByHand) {
    Jump({0, 0, 5}, 0, JumpData{1, 1}).OnDraw();
    const std::vector<DebugLine> arc = LinesIn(Color::Yellow());
    ASSERT_EQ(arc.size(), 11u);
    // s = 0.2 gives 1 - 4 * 0.3^2 = 0.64, and s = 0.4 below gives 1 - 4 * 0.1^2 = 0.96.
    EXPECT_TRUE(NearVec(arc[0].to, {0, 0.64f, 5.2f}));
    EXPECT_TRUE(NearVec(arc[1].to, {0, 0.96f, 5.4f}));
    EXPECT_TRUE(NearVec(arc[4].to, {0, 0, 6}));  // the landing, at the distance
    // The last step is at s = 2.2, well past the landing: 1 - 4 * 1.7^2 = -10.56.
    EXPECT_TRUE(NearVec(arc[10].to, {0, -10.56f, 7.2f}));
}

TEST_F(JumpArcTest, ApexIsTheHeightHalfwayAlong) {
    Jump({0, 1, 0}, 0, JumpData{3, 2}).OnDraw();
    const std::vector<DebugLine> arc = LinesIn(Color::Yellow());
    ASSERT_GE(arc.size(), 5u);
    // The fifth step is at s = 1, half of the distance 2, so y is the trigger's 1 plus the height
    // 3.
    EXPECT_TRUE(NearVec(arc[4].to, {0, 4, 1}));
}

struct MarkCase {
    const char* name;
    float height, distance, yaw, percent;
    Vec3 position;
    Vec3 center;
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

const MarkCase kMarks[] = {
    {"at_the_start", 1, 2, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {"at_the_apex", 1, 2, 0, 0.5f, {0, 0, 0}, {0, 1, 1}},
    {"beyond_the_landing", 1, 2, 0, 1.5f, {0, 0, 0}, {0, -3, 3}},
    {"placed_trigger", 2, 4, 0, 0.25f, {2, 1, 3}, {2, 2.5f, 4}},
    // Along world z whatever the trigger's turn, as authored.
    {"turned_trigger", 1, 2, 90, 0.5f, {0, 0, 0}, {0, 1, 1}},
};

class JumpMarkCases : public JumpArcTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(JumpMarkCases, GreenMarkAtTheDebugPercent) {
    const MarkCase& c = GetParam();
    TriggerBoxJump& t = Jump(c.position, c.yaw, JumpData{c.height, c.distance});
    // Must be set before OnDraw, which reads it to place the mark.
    t.m_debugPercent = c.percent;
    t.OnDraw();
    const std::vector<DebugLine> mark = MarkLines();
    ASSERT_FALSE(mark.empty());
    for (const DebugLine& l : mark) EXPECT_EQ(l.color, Color::Green());
    const Vec3 center = MeanOfEnds(mark);
    EXPECT_TRUE(NearVec(center, c.center));
    // Equal sizes mean that no line of the mark lies off the 0.1 sphere round its own centre.
    EXPECT_EQ(SphereLines(mark, center, 0.1f).size(), mark.size());
}

INSTANTIATE_TEST_SUITE_P(Marks, JumpMarkCases, ::testing::ValuesIn(kMarks),
                         [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

struct RefusedCase {
    const char* name;
    std::optional<JumpData> jump;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// A zero distance would divide by d^2 = 0 in the arc's formula, and the last two values would
// carry infinity or NaN into the points.
const RefusedCase kRefused[] = {
    {"no_jump", std::nullopt},
    {"zero_distance", JumpData{1, 0}},
    {"negative_distance", JumpData{1, -2}},
    {"infinite_distance", JumpData{1, std::numeric_limits<float>::infinity()}},
    {"height_not_a_number", JumpData{std::numeric_limits<float>::quiet_NaN(), 1}},
};

class JumpRefusedCases : public JumpArcTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(JumpRefusedCases, OnlyTheBaseDrawingForAJumpTheRoleWouldRefuse) {
    Jump({0, 0, 2}, 0, GetParam().jump).OnDraw();
    EXPECT_TRUE(LinesIn(Color::Yellow()).empty());
    // The mark is green as well, so drawing it would push the count above 12.
    EXPECT_TRUE(LinesIn(Color::Green()).size() == 12u) << "the trigger's one collider, and no mark";
    EXPECT_FALSE(SphereLines(LinesIn(Color::Red()), {0, 0, 2}, 0.5f).empty());
    EXPECT_TRUE(AllFinite());
}

INSTANTIATE_TEST_SUITE_P(Refused, JumpRefusedCases, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

TEST_F(JumpArcTest, AVeryLongJumpStopsAtWhatAFrameHolds) {
    // The formula asks for about 10.5 billion segments here, more than a 32-bit integer holds, so
    // the count has to be limited before it is converted or looped over.
    Jump({0, 0, 0}, 0, JumpData{1, 1e9f}).OnDraw();
    EXPECT_EQ(DebugDraw::lines().size(), DebugDraw::kMaxLines);
    EXPECT_TRUE(AllFinite());
}
