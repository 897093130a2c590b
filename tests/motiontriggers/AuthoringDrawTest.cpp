// What the path-to-move and paw triggers add to the authoring view: the
// curve in yellow and, for the paw, its start-to-end line in cyan.
#include <gtest/gtest.h>

#include <vector>

#include "motiontriggers/TriggerLevel.h"
#include "platform/render/DebugDraw.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"
#include "play/triggers/TriggerBoxPaw.h"

namespace {

// The drawing switch is global, so the fixture turns it on for one test and off again in the
// destructor, which also runs after a failed assertion.
class AuthoringDrawTest : public TriggerLevel {
protected:
    AuthoringDrawTest() { DebugDraw::SetEnabled(true); }
    ~AuthoringDrawTest() override { DebugDraw::SetEnabled(false); }

    // Matches the colour exactly and keeps the recorded order, so front() and back() are the two
    // ends of a curve.
    static std::vector<DebugLine> LinesIn(Color color) {
        std::vector<DebugLine> out;
        for (const DebugLine& l : DebugDraw::lines())
            if (l.color == color) out.push_back(l);
        return out;
    }
};

constexpr Color kCyan{0, 1, 1, 1};

}  // namespace

TEST_F(AuthoringDrawTest, PathCurveIsDrawnWhereTheTriggerStands) {
    TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path", {0, 0, 40});
    t.OnDraw();
    const std::vector<DebugLine> curve = LinesIn(Color::Yellow());
    ASSERT_EQ(curve.size(), 20u);
    EXPECT_EQ(curve.front().from, (Vec3{0, 0, 40}));
    EXPECT_NEAR(curve.back().to.z, 41, 1e-5f);
    // Without this the lines of the first draw would still be recorded and the emptiness check
    // below would fail.
    DebugDraw::Clear();
    t.m_data.pathToMove.reset();
    t.OnDraw();
    EXPECT_TRUE(LinesIn(Color::Yellow()).empty());
}

TEST_F(AuthoringDrawTest, PawDrawsItsLinesAndItsCurve) {
    TriggerBoxPaw& t = Trigger<TriggerBoxPaw>("Paw", {1, 0, 10});
    t.OnDraw();
    const std::vector<DebugLine> line = LinesIn(kCyan);
    ASSERT_EQ(line.size(), 1u);
    // The line reaches 3 units to either side of the trigger along z: 10 - 3 = 7 and 10 + 3 = 13.
    EXPECT_EQ(line[0].from, (Vec3{1, 0, 7}));
    EXPECT_EQ(line[0].to, (Vec3{1, 0, 13}));
    EXPECT_EQ(LinesIn(Color::Yellow()).size(), 40u);
}
