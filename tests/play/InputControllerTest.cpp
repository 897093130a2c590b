// Taps: up to two jumps between groundings, none on a path or while not listening.
#include <gtest/gtest.h>

#include "play/InputController.h"
#include "play/PlayTest.h"

namespace {
// The mini level is started before each test, so the first tap comes from a role in Move with a
// jump count of 0.
class InputTest : public PlayTest {
protected:
    void SetUp() override { RunMiniLevel(); }
    InputController& Input() const { return *Controller().m_inputController; }
    // Steps at most 120 frames, two seconds at 60 a second, until the role is in Move and has
    // ground under it. The assert ends only this helper, not the test that called it.
    void UntilLanded() {
        for (int i = 0; i < 120 && !(Role().m_state == BaseRole::State::Move && Role().IsGround()); ++i) Frame();
        ASSERT_EQ(Role().m_state, BaseRole::State::Move);
    }
};
}  // namespace

TEST_F(InputTest, TwoJumpsBetweenGroundingsAndTheCountResetsOnLanding) {
    float z0 = RoleZ();
    Frame(true);
    EXPECT_EQ(Role().m_state, BaseRole::State::Jump);
    EXPECT_EQ(Input().m_jumpCount, 1);
    EXPECT_EQ(Role().m_roleJumpData.height, 2);
    EXPECT_EQ(Role().m_roleJumpData.distance, 3);
    EXPECT_FALSE(Role().m_roleJumpData.isPassiveSkill);
    EXPECT_FLOAT_EQ(Role().m_roleJumpData.startPos.z, z0);

    Frames(5);
    float heightBefore = Role().transform().position().y;
    Frame(true);
    EXPECT_EQ(Input().m_jumpCount, 2);
    EXPECT_FLOAT_EQ(Role().m_roleJumpData.startPos.y, heightBefore) << "the second jump starts in mid-air";

    // Two frames on, the role has left the point where the second jump began, so a third jump
    // would show as a changed startPos.
    Frames(2);
    RoleJumpData second = Role().m_roleJumpData;
    Frame(true);
    EXPECT_EQ(Input().m_jumpCount, 2);
    EXPECT_EQ(Role().m_roleJumpData.startPos, second.startPos) << "a third tap does nothing";

    UntilLanded();
    // The first frame update on the ground resets the count and takes the tap.
    Frame(true);
    EXPECT_EQ(Input().m_jumpCount, 1);
    EXPECT_EQ(Role().m_state, BaseRole::State::Jump);
}

TEST_F(InputTest, TapsAreIgnoredOnAPathAndWhenNotListening) {
    Role().m_rolePathToMoveData.bezierPositions = {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}};
    Role().SwitchState(BaseRole::State::PathToMove);
    Frame(true);
    EXPECT_EQ(Role().m_state, BaseRole::State::PathToMove);
    EXPECT_EQ(Input().m_jumpCount, 0);

    // Back in Move a tap would normally jump, so only SetListen(false) can be what stops the next
    // one.
    Role().SwitchState(BaseRole::State::Move);
    Input().SetListen(false);
    Frame(true);
    EXPECT_EQ(Role().m_state, BaseRole::State::Move);
    EXPECT_EQ(Input().m_jumpCount, 0);

    Input().SetListen(true);
    Frame(true);
    EXPECT_EQ(Role().m_state, BaseRole::State::Jump);
}

TEST_F(InputTest, ATapIsTakenOnceOnTheFrameItBegins) {
    // Pressed by hand because Frame(true) releases the pointer after its step, and this press must
    // last over two frames.
    world.input().PressPointerNoPosition();
    Frame();
    EXPECT_EQ(Input().m_jumpCount, 1);
    // Still held: no new press.
    Frame();
    // A second jump is still allowed here, so a held pointer read as a new tap would raise the
    // count to 2.
    EXPECT_EQ(Input().m_jumpCount, 1);
    world.input().ReleasePointer({});
}
