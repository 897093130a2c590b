// The role: jump arc, landing rule, state switch steps, body flip, sinking,
// path following, refused jumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "play/BaseTile.h"
#include "play/InputController.h"
#include "play/LayerMaskUtil.h"
#include "play/MapController.h"
#include "play/PlayTest.h"
#include "play/PlayerController.h"
#include "play/RolePixel.h"
#include "play/TriggerBoxJump.h"

namespace {
// One point of the arc: the travel z and the height y expected there.
struct ArcCase {
    float z;
    float y;
};

// Stands in for a real role and does nothing but write down which steps SwitchState calls.
// UpdatePathToMove and UpdateDeath leave no note.
class RecordingRole : public BaseRole {
public:
    std::vector<std::string> calls;
    // Adds the state's number at the moment of the call, as in "EndJump@2", which shows whether
    // m_state had already changed.
    void Note(const char* step) {
        calls.push_back(std::string(step) + "@" + std::to_string(static_cast<int>(m_state)));
    }
    void OnInit() override {}
    void OnRefresh() override {}
    void OnStartRun() override {}
    void StartMove() override { Note("StartMove"); }
    void UpdateMove(float) override { Note("UpdateMove"); }
    void EndMove() override { Note("EndMove"); }
    void StartJump() override { Note("StartJump"); }
    void UpdateJump(float) override { Note("UpdateJump"); }
    void EndJump() override { Note("EndJump"); }
    void StartPathToMove() override { Note("StartPathToMove"); }
    void UpdatePathToMove(float) override {}
    void EndPathToMove() override { Note("EndPathToMove"); }
    void StartDeath() override { Note("StartDeath"); }
    void UpdateDeath(float) override {}
    void EndDeath() override { Note("EndDeath"); }
    bool IsCanDescent() override { return false; }
};

class RoleTest : public PlayTest {
protected:
    void SetUp() override { RunMiniLevel(); }
    // The cast to a reference throws std::bad_cast if the level's role is of another type.
    RolePixel& Pixel() const { return dynamic_cast<RolePixel&>(Role()); }
    GameObject& Body() const { return *Pixel().m_rotationObj; }
    // Ground without a tile, which the tests hand to the role's trigger methods themselves instead
    // of waiting for physics.
    BoxCollider& ExtraGround() {
        GameObject& g = world.CreateObject("extra ground");
        g.SetLayer(LayerNumber(LayerMaskUtil::Ground));
        return g.AddComponent<BoxCollider>();
    }
    // The data must be accepted before the switch, since the jump runs on it. A refused distance
    // ends the helper here and leaves the state as it was.
    void StartJumpAt(Vec3 start, float height, float distance, bool passive) {
        RoleJumpData j;
        j.startPos = start;
        j.height = height;
        j.distance = distance;
        j.isPassiveSkill = passive;
        ASSERT_TRUE(Role().SetJumpData(j, "test"));
        Role().SwitchState(BaseRole::State::Jump);
    }
};
}  // namespace

TEST(RolePixelArc, MathfJumpFollowsTheParabola) {
    // With height 2 and distance 3 the height is 8t(1 - t), where t = z / 3. At z 0.75, t is 0.25
    // and y is 1.5; at z 4.5, t is 1.5 and y is -6, so the curve goes on falling below the start
    // past its full distance. The 7 passed in as the current y must have no effect.
    const ArcCase cases[] = {{0, 0}, {3, 0}, {0.75f, 1.5f}, {2.25f, 1.5f}, {1.5f, 2}, {4.5f, -6}};
    for (const ArcCase& c : cases) {
        Vec3 p = RolePixel::MathfJump({0, 0, 0}, {0, 0, 1}, 2, 3, {0.25f, 7, c.z});
        EXPECT_NEAR(p.y, c.y, 1e-5f) << "z " << c.z;
        EXPECT_EQ(p.x, 0.25f);
        EXPECT_EQ(p.z, c.z);
    }
    // The start height carries over, and the arc measures travel along its direction.
    EXPECT_NEAR(RolePixel::MathfJump({0, 1, 0}, {0, 0, 1}, 2, 3, {0, 0, 1.5f}).y, 3, 1e-5f);
    // Turned 60 degrees from +z, the direction has a z part of 0.5. Three units along z are then
    // 1.5 along the arc, half its distance, which is the peak of 2.
    Vec3 turned = Quat::Euler(0, 60, 0) * Vec3::Forward();
    EXPECT_NEAR(RolePixel::MathfJump({0, 0, 0}, turned, 2, 3, {0, 0, 3}).y, 2, 1e-4f);
}

TEST_F(RoleTest, SwitchStateRunsEndThenStartAndRefusesTheSameState) {
    GameObject& g = world.CreateObject("recording role");
    auto& r = g.AddComponent<RecordingRole>();
    r.SwitchState(BaseRole::State::Jump);
    // Drops the notes from getting into Jump, so that an empty list proves the repeated switch ran
    // no step.
    r.calls.clear();
    r.SwitchState(BaseRole::State::Jump);
    EXPECT_TRUE(r.calls.empty());
    r.SwitchState(BaseRole::State::Move);
    // Both steps see the old state (Jump = 2); the switch happens last.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"EndJump@2", "StartMove@2"}));
    EXPECT_EQ(r.m_state, BaseRole::State::Move);
    r.calls.clear();
    r.SwitchState(BaseRole::State::Win);
    r.SwitchState(BaseRole::State::Death);
    // Win adds no note of its own: leaving Move is noted under 1, and StartDeath still sees Win,
    // which is 5.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"EndMove@1", "StartDeath@5"}));
}

TEST_F(RoleTest, LandsOnlyPastHalfTheJump) {
    ASSERT_EQ(Role().m_state, BaseRole::State::Move);
    StartJumpAt({0, 0, 0}, 2, 3, true);
    BoxCollider& ground = ExtraGround();
    // Half of the distance 3 is 1.5, so this touch sits right on the limit and the later one at
    // 1.52 just past it. No frame is stepped in between, so the positions stay exact.
    Role().transform().SetPosition({0, 0.1f, 1.5f});
    Role().OnTriggerEnter(ground);
    EXPECT_EQ(Role().m_state, BaseRole::State::Jump) << "exactly half the distance is not enough";
    // Takes the collider off the list, so the next touch is a new enter and not a repeat of one
    // already listed.
    Role().OnTriggerExit(ground);
    Role().transform().SetPosition({0, 0.1f, 1.52f});
    Role().OnTriggerEnter(ground);
    EXPECT_EQ(Role().m_state, BaseRole::State::Move);
}

TEST_F(RoleTest, GroundCollidersAreListedOnceAndTheLastExitClearsTheTile) {
    BaseRole& role = Role();
    ASSERT_EQ(role.m_enterColliders.size(), 1u);
    ASSERT_TRUE(role.m_currentTile);
    // Kept in a variable because the list changes below, and this collider has to leave before the
    // extra one.
    BoxCollider* tileGround = role.m_enterColliders.front().Get();
    role.OnTriggerEnter(*tileGround);
    EXPECT_EQ(role.m_enterColliders.size(), 1u);
    BoxCollider& other = ExtraGround();
    role.OnTriggerEnter(other);
    role.OnTriggerExit(*tileGround);
    EXPECT_TRUE(role.m_currentTile) << "the tile stays while other ground remains";
    role.OnTriggerExit(other);
    EXPECT_FALSE(role.IsGround());
    EXPECT_FALSE(role.m_currentTile);
}

TEST_F(RoleTest, SinksAtConstantSpeedWithoutGround) {
    RolePixel& role = Pixel();
    // Both the list and the tile are emptied by hand, and UpdateMove is called without a world
    // step, so physics cannot report the ground again.
    role.m_enterColliders.clear();
    role.m_currentTile.Reset();
    role.transform().SetPosition({0, 1, 2});
    role.UpdateMove(0.1f);
    EXPECT_NEAR(role.transform().position().y, 1 - 0.981f, 1e-5f);
    // The same 0.981 again for the same 0.1 s, a steady 9.81 units a second. A fall that gathered
    // speed would go further the second time.
    role.UpdateMove(0.1f);
    EXPECT_NEAR(role.transform().position().y, 1 - 2 * 0.981f, 1e-5f);
}

TEST_F(RoleTest, TapJumpsFlipTheBodyForwardAndTriggerJumpsDoNot) {
    Frame(true);
    ASSERT_EQ(Role().m_state, BaseRole::State::Jump);
    Frames(6);
    Vec3 up = Body().rotation() * Vec3::Up();
    // For a turn about the x axis, the z part of up is the sine of the angle, so above 0.5 the
    // body has tipped more than 30 degrees.
    EXPECT_GT(up.z, 0.5f) << "the body's up turns toward +z";
    // Landing puts the body upright again.
    for (int i = 0; i < 60 && Role().m_state != BaseRole::State::Move; ++i) Frame();
    ASSERT_EQ(Role().m_state, BaseRole::State::Move);
    // The dot product with the identity is 1 for an unturned body and drops as it turns.
    EXPECT_TRUE(Quat::Dot(Body().rotation(), Quat::Identity()) > 0.9999f);

    // Height and distance equal those of a tap jump, which leaves isPassiveSkill as the difference
    // that keeps the body upright.
    StartJumpAt(Role().transform().position(), 2, 3, true);
    Frames(6);
    EXPECT_GT(Quat::Dot(Body().rotation(), Quat::Identity()), 0.9999f);
}

TEST_F(RoleTest, JumpTriggerLaunchesAlongItsArcWithoutTouchingTheTapCount) {
    GameObject& g = world.CreateObject("jump trigger");
    g.SetEulerAngles({0, 0, 0});
    auto& trigger = g.AddComponent<TriggerBoxJump>();
    // The distance 8 differs from the tap's 3, so the check below shows that the trigger's own
    // data reached the role.
    trigger.m_data.jumpData = JumpData{3, 8};
    auto& collider = g.AddComponent<BoxCollider>();
    Vec3 at = Role().transform().position();
    trigger.OnTriggerEnterForRole(collider);
    EXPECT_EQ(Role().m_state, BaseRole::State::Jump);
    EXPECT_TRUE(Role().m_roleJumpData.isPassiveSkill);
    EXPECT_EQ(Role().m_roleJumpData.distance, 8);
    EXPECT_EQ(Role().m_roleJumpData.startPos, at);
    // The trigger's jump uses up neither of the two taps.
    EXPECT_EQ(Controller().m_inputController->m_jumpCount, 0);

    // Touched again mid-air it restarts the arc from where the role is now.
    Frames(10);
    Vec3 now = Role().transform().position();
    trigger.OnTriggerEnterForRole(collider);
    EXPECT_EQ(Role().m_roleJumpData.startPos, now);
}

TEST_F(RoleTest, JumpsWithoutAPositiveDistanceAreRefused) {
    // The role's data is kept for comparison: a refused jump must leave the distance already set
    // untouched.
    RoleJumpData before = Role().m_roleJumpData;
    for (float distance : {0.0f, -3.0f}) {
        RoleJumpData j;
        j.distance = distance;
        j.height = 2;
        EXPECT_FALSE(Role().SetJumpData(j, "TriggerBoxJump pad")) << distance;
    }
    EXPECT_EQ(Role().m_roleJumpData.distance, before.distance);
    EXPECT_TRUE(LogHas("TriggerBoxJump pad: jump refused, its distance must be a positive number"));

    // The same refusal reached through a tap: the role stays in Move and the tap is not counted as
    // a jump.
    Controller().m_inputController->m_jumpDistance = 0;
    Frame(true);
    EXPECT_EQ(Role().m_state, BaseRole::State::Move);
    EXPECT_EQ(Controller().m_inputController->m_jumpCount, 0);
    Frames(3);
    // An arc of zero distance has no finite height, and a NaN in the position would stay there in
    // the frames that follow.
    EXPECT_TRUE(std::isfinite(Role().transform().position().y));
}

TEST_F(RoleTest, PathMoveFollowsOnlyThePathHeight) {
    RolePixel& role = Pixel();
    Vec3 start = role.transform().position();
    Quat facing = role.transform().rotation();
    role.m_rolePathToMoveData.bezierPositions.clear();
    // 21 points climb from y 0 to 4 over 10 units of z, all at x 5, well to the side of the role.
    // Had x or z been taken from the path, the role would visibly leave its place.
    for (int i = 0; i <= 20; ++i)
        role.m_rolePathToMoveData.bezierPositions.push_back({5, 0.2f * i, start.z + 0.5f * i});
    role.m_rolePathToMoveData.isLookAt = false;
    role.SwitchState(BaseRole::State::PathToMove);
    // The switch builds the mover from the points, so they have to be filled in before it.
    ASSERT_TRUE(role.m_rolePathToMover.has_value());
    role.UpdatePathToMove(0.1f);
    Vec3 p = role.transform().position();
    EXPECT_GT(p.y, 0.1f);
    EXPECT_EQ(p.x, start.x) << "only the path's height is taken";
    EXPECT_EQ(p.z, start.z);
    EXPECT_EQ(role.transform().rotation(), facing);

    role.m_rolePathToMoveData.isLookAt = true;
    // Only the facing option has changed since the last update. The role still keeps its own x
    // while the path runs at x 5, so looking at the path turns it sideways.
    role.UpdatePathToMove(0.1f);
    Vec3 f = role.transform().forward();
    EXPECT_GT(f.x, 0.5f) << "facing along the path, which lies off to +x";
    role.SwitchState(BaseRole::State::Move);
    // Leaving the state drops the mover, so a later path move cannot go on with this one.
    EXPECT_FALSE(role.m_rolePathToMover.has_value());
}
