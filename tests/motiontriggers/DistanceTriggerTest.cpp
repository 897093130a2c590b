// Move and rotation triggers: the target follows the player's run distance
// past the trigger, frame by frame, and is put back at every initialisation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "motiontriggers/TriggerLevel.h"
#include "play/triggers/TriggerBoxMove.h"
#include "play/triggers/TriggerBoxRotation.h"

namespace {

// Away from zero, so that mistaking the player's z for the distance to the trigger gives a wrong
// result.
constexpr float kTriggerZ = 100;

struct DistanceCase {
    float distance;  // player z minus trigger z
    Vec3 expected;
};

// Same rotation, whichever sign the quaternion carries.
::testing::AssertionResult SameRotation(Quat a, Quat b) {
    // Unit quaternions describe the same rotation when their dot product is 1 or -1, hence the two
    // absolute values.
    if (std::fabs(std::fabs(Quat::Dot(a, b)) - 1) < 1e-5f) return ::testing::AssertionSuccess();
    Vec3 ea = a.EulerAngles(), eb = b.EulerAngles();
    return ::testing::AssertionFailure() << "euler (" << ea.x << ", " << ea.y << ", " << ea.z << ") vs (" << eb.x
                                         << ", " << eb.y << ", " << eb.z << ")";
}

class MoveTriggerTest : public TriggerLevel {
protected:
    // A trigger at kTriggerZ with a child "model" placed away from the window.
    TriggerBoxMove& PlaceMove() {
        TriggerBoxMove& t = Trigger<TriggerBoxMove>("Move", {3, 1, kTriggerZ});
        // The odd start position makes the snap to m_from at initialisation visible. The model
        // must exist before InitLevel, which is when the trigger looks for its target.
        model = &Object("model", &t.gameObject(), {5, 5, 5});
        return t;
    }
    GameObject* model = nullptr;
};

}  // namespace

TEST_F(MoveTriggerTest, DefaultTriggerSlidesItsModelAcrossTheWindowAndHoldsAtTheEnd) {
    TriggerBoxMove& t = PlaceMove();
    InitLevel();
    EXPECT_EQ(t.m_moveObj.Get(), model);
    EXPECT_TRUE(Near(model->localPosition(), {0, 0, -10})) << "snapped to m_from at initialisation";
    const std::vector<DistanceCase> cases = {
        {-20, {0, 0, -10}},   {-10, {0, 0, -10}}, {-5, {0, 0, -5}}, {0, {0, 0, 0}},
        {7.5f, {0, 0, 7.5f}}, {10, {0, 0, 10}},   {50, {0, 0, 10}}, {200, {0, 0, 10}},
    };
    // Before -10 the model holds its start and after 10 its end. In between the default easing is
    // linear, so distance 7.5 gives z 7.5.
    for (const DistanceCase& c : cases) {
        RunTo(kTriggerZ + c.distance);
        EXPECT_FLOAT_EQ(t.m_currentDistance, c.distance);
        EXPECT_TRUE(Near(model->localPosition(), c.expected)) << "distance " << c.distance;
    }
}

TEST_F(MoveTriggerTest, PingPongVisitsTheEndTwiceAndRestsAtTheStartOutsideItsWindow) {
    TriggerBoxMove& t = PlaceMove();
    t.m_data.moveData.m_from = {0, 0, 0};
    t.m_data.moveData.m_to = {0, 4, 0};
    t.m_data.moveData.m_startDistance = 0;
    t.m_data.moveData.m_endDistance = 8;
    t.m_data.moveData.m_easeProcess = EaseProcess::PingPong;
    // Two cycles share the 8 units, 4 each, and each turns round halfway. The target is therefore
    // at the end at distances 2 and 6 and back at the start at 4 and 8.
    t.m_data.moveData.m_pingPongCount = 2;
    InitLevel();
    const std::vector<DistanceCase> cases = {
        {-1, {0, 0, 0}}, {0, {0, 0, 0}}, {1, {0, 2, 0}}, {2, {0, 4, 0}}, {4, {0, 0, 0}},
        {6, {0, 4, 0}},  {7, {0, 2, 0}}, {8, {0, 0, 0}}, {9, {0, 0, 0}}, {30, {0, 0, 0}},
    };
    for (const DistanceCase& c : cases) {
        RunTo(kTriggerZ + c.distance);
        EXPECT_TRUE(Near(model->localPosition(), c.expected)) << "distance " << c.distance;
    }
}

TEST_F(MoveTriggerTest, ZeroPingPongCountCountsAsOneWithoutChangingTheRecord) {
    TriggerBoxMove& t = PlaceMove();
    t.m_data.moveData.m_easeProcess = EaseProcess::PingPong;
    t.m_data.moveData.m_pingPongCount = 0;
    InitLevel();
    // The count is raised to one only for the calculation; the authored record keeps its 0.
    EXPECT_EQ(t.m_data.moveData.m_pingPongCount, 0);
    RunTo(kTriggerZ);  // the middle of -10..10: one cycle's turning point
    EXPECT_TRUE(Near(model->localPosition(), {0, 0, 10}));
}

TEST_F(MoveTriggerTest, LevelResetPutsTheTargetBackBeforeTheRunStarts) {
    TriggerBoxMove& t = PlaceMove();
    InitLevel();
    RunTo(kTriggerZ + 10);
    ASSERT_TRUE(Near(model->localPosition(), {0, 0, 10}));
    // Runs the initialisation again, which must undo the slide without waiting for the next frame.
    ResetLevel();
    EXPECT_TRUE(Near(model->localPosition(), {0, 0, -10}));
    // A fresh easing object: it has seen no distance yet.
    ASSERT_TRUE(t.m_move.has_value());
    EXPECT_EQ(t.m_move->currentDistance(), 0);
    RunTo(kTriggerZ - 5);
    EXPECT_TRUE(Near(model->localPosition(), {0, 0, -5}));
}

// A plain name is looked up among the direct children only, so "hand" misses the grandchild that
// "arm/hand" finds.
TEST_F(MoveTriggerTest, NamesFindADirectChildOrASlashPath) {
    struct Case {
        const char* moveName;
        bool findsGrandchild;
    };
    const std::vector<Case> cases = {{"arm/hand", true}, {"hand", false}, {"arm/finger", false}};
    for (const Case& c : cases) {
        GameObject& g = Object("Move");
        GameObject& arm = Object("arm", &g);
        GameObject& hand = Object("hand", &arm);
        TriggerBoxMove& t = g.AddComponent<TriggerBoxMove>();
        t.m_data.moveName = c.moveName;
        // Called directly, as only the lookup and the snap to m_from are under test; no run is
        // needed.
        t.OnInit();
        // Comparing two booleans checks both directions: the path must find the hand, and the
        // other names must not.
        EXPECT_EQ(t.m_moveObj.Get() == &hand, c.findsGrandchild) << c.moveName;
        EXPECT_EQ(hand.localPosition() == (Vec3{0, 0, -10}), c.findsGrandchild) << c.moveName;
        EXPECT_EQ(arm.localPosition(), (Vec3{})) << c.moveName;
    }
}

TEST_F(MoveTriggerTest, TargetSetInTheSceneIsKeptWhenTheNameFindsNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> moveName;
    };
    const std::vector<Case> cases = {{"no such child", "missing"}, {"empty name", ""}, {"absent name", std::nullopt}};
    for (const Case& c : cases) {
        TriggerBoxMove& t = Trigger<TriggerBoxMove>("Move", {0, 0, kTriggerZ});
        GameObject& elsewhere = Object("Platform", nullptr, {1, 1, 1});
        // The target is not a child of the trigger, so no name lookup could have found it; it can
        // only survive from this assignment.
        t.m_moveObj.Reset(&elsewhere);
        t.m_data.moveName = c.moveName;
        t.OnInit();
        EXPECT_EQ(t.m_moveObj.Get(), &elsewhere) << c.name;
        RunTo(kTriggerZ);
        t.OnUpdate(0);
        EXPECT_TRUE(Near(elsewhere.localPosition(), {0, 0, 0})) << c.name;
        // Both objects go before the next case, so an earlier trigger cannot take part in a later
        // run.
        world.Destroy(&t.gameObject());
        world.Destroy(&elsewhere);
        world.FlushDestroyed();
    }
}

// The distance is still updated when there is nothing to move, and the missing target must not
// stop the frame.
TEST_F(MoveTriggerTest, WithoutATargetOnlyTheDistanceIsMeasured) {
    TriggerBoxMove& t = Trigger<TriggerBoxMove>("Move", {0, 0, kTriggerZ});
    InitLevel();
    EXPECT_FALSE(t.m_moveObj);
    RunTo(kTriggerZ - 3.5f);
    EXPECT_FLOAT_EQ(t.m_currentDistance, -3.5f);
}

TEST_F(MoveTriggerTest, WithNoLevelRunningTheLastDistanceIsUsed) {
    TriggerBoxMove& t = PlaceMove();
    InitLevel();
    RunTo(kTriggerZ - 5);
    // With no controller there is no player to measure from, so OnUpdate keeps m_currentDistance
    // and still places the model by it.
    GameController::Instance.Reset();
    t.m_currentDistance = 5;  // as the authoring inspector would set it
    t.OnUpdate(0);
    EXPECT_FLOAT_EQ(t.m_currentDistance, 5);
    EXPECT_TRUE(Near(model->localPosition(), {0, 0, 5}));
}

// InitLevel is left out on purpose: m_move stays empty until initialisation, and an update before
// that must leave the model where it was placed.
TEST_F(MoveTriggerTest, BeforeInitialisationNothingMoves) {
    TriggerBoxMove& t = PlaceMove();
    RunTo(kTriggerZ);
    t.OnUpdate(0);
    EXPECT_FALSE(t.m_move.has_value());
    EXPECT_EQ(model->localPosition(), (Vec3{5, 5, 5}));
}

namespace {
class RotationTriggerTest : public TriggerLevel {
protected:
    TriggerBoxRotation& PlaceRotation() {
        TriggerBoxRotation& t = Trigger<TriggerBoxRotation>("Rotation", {0, 0, kTriggerZ});
        model = &Object("model", &t.gameObject());
        // The tilt about x is not part of the record, so it must be gone once initialisation sets
        // the rotation to -10 about z.
        model->SetLocalEulerAngles({40, 0, 0});
        return t;
    }
    GameObject* model = nullptr;
};
}  // namespace

TEST_F(RotationTriggerTest, DefaultTriggerTurnsItsModelAboutZAcrossTheWindow) {
    TriggerBoxRotation& t = PlaceRotation();
    InitLevel();
    EXPECT_EQ(t.m_rotateTarget.Get(), model);
    EXPECT_TRUE(SameRotation(model->localRotation(), Quat::Euler(0, 0, -10)));
    const std::vector<DistanceCase> cases = {
        {-30, {0, 0, -10}}, {-10, {0, 0, -10}}, {-5, {0, 0, -5}}, {0, {0, 0, 0}}, {10, {0, 0, 10}}, {40, {0, 0, 10}},
    };
    for (const DistanceCase& c : cases) {
        RunTo(kTriggerZ + c.distance);
        EXPECT_TRUE(SameRotation(model->localRotation(), Quat::Euler(c.expected))) << "distance " << c.distance;
    }
}

TEST_F(RotationTriggerTest, AFullTurnInTheRecordNeverTurnsTheTarget) {
    TriggerBoxRotation& t = PlaceRotation();
    t.m_data.rotate.m_from = {0, 0, 0};
    // As rotations, 0 and 360 degrees are equal, so the blend has nowhere to go. Easing the angles
    // as numbers would show 180 degrees at distance 0.
    t.m_data.rotate.m_to = {0, 360, 0};
    InitLevel();
    for (float d : {-10.0f, -5.0f, 0.0f, 5.0f, 10.0f, 20.0f}) {
        RunTo(kTriggerZ + d);
        EXPECT_TRUE(SameRotation(model->localRotation(), Quat::Identity())) << "distance " << d;
    }
}

TEST_F(RotationTriggerTest, LevelResetTurnsTheTargetBackAndRefreshAloneDoesNot) {
    PlaceRotation();
    InitLevel();
    RunTo(kTriggerZ + 10);
    // Refresh and initialisation are called separately to show which of them restores the target;
    // only OnInit does.
    mapController->OnRefresh();
    EXPECT_TRUE(SameRotation(model->localRotation(), Quat::Euler(0, 0, 10))) << "OnRefresh does nothing";
    mapController->OnInit();
    EXPECT_TRUE(SameRotation(model->localRotation(), Quat::Euler(0, 0, -10)));
}

TEST_F(RotationTriggerTest, SlashPathNamesAGrandchild) {
    TriggerBoxRotation& t = Trigger<TriggerBoxRotation>("Rotation", {0, 0, kTriggerZ});
    GameObject& gate = Object("gate", &t.gameObject());
    GameObject& door = Object("door", &gate);
    t.m_data.rotateName = "gate/door";
    InitLevel();
    EXPECT_EQ(t.m_rotateTarget.Get(), &door);
    RunTo(kTriggerZ + 5);
    EXPECT_TRUE(SameRotation(door.localRotation(), Quat::Euler(0, 0, 5)));
    // Only the last name in the path is turned; the gate on the way to the door keeps its own
    // rotation.
    EXPECT_TRUE(SameRotation(gate.localRotation(), Quat::Identity()));
}
