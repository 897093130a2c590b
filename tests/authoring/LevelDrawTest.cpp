// The level controller draws the authoring view once a frame while debug
// drawing is on, in every play state: each active element the map collected,
// each grid of the map's group, then the group. While it is off no element is
// even asked.
#include <gtest/gtest.h>

#include <vector>

#include "app/AppTestFixture.h"
#include "authoring/AuthoringLines.h"
#include "leveldata/Grid.h"
#include "motiontriggers/TriggerLevel.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "play/CameraController.h"
#include "play/InputController.h"
#include "play/MusicController.h"
#include "play/TriggerBoxDefault.h"
#include "play/TriggerBoxJump.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"

namespace {

// Counts how often it is asked to draw itself.
class CountingTrigger : public BaseTriggerBox {
public:
    // Replaces the base drawing, so this trigger adds no lines to the counts by colour.
    void OnDraw() override { ++draws; }
    int draws = 0;
};

constexpr double kDt = 1.0 / 60.0;

// The small code-built level made whole, so the controller starts it itself
// on the first frame.
class LevelDrawTest : public TriggerLevel {
protected:
    // Fills in the controllers and the start and end that the level still needs. The elements have
    // to exist before the first frame, when the level starts and the map collects them.
    LevelDrawTest() {
        GameObject& controller = gc->gameObject();
        gc->m_inputController.Reset(&controller.AddComponent<InputController>());
        gc->m_musicController.Reset(&controller.AddComponent<MusicController>());
        gc->m_cameraController.Reset(&controller.AddComponent<CameraController>());
        mapController->m_start.Reset(&Object("Start"));
        mapController->m_end.Reset(&Object("End", nullptr, {0, 0, 100}));

        // The three drawn triggers stand 10 apart along z, so a sphere of radius 0.5 found at one
        // cannot belong to another.
        Trigger<TriggerBoxJump>("Jump", {0, 0, 10});
        Trigger<TriggerBoxPathToMoveByRole>("Path", {0, 0, 20});
        hidden = &Trigger<TriggerBoxDefault>("Hidden", {0, 0, 30});
        counting = &Object("Counting").AddComponent<CountingTrigger>();
        Grid& grid = Object("Grid", &mapController->gameObject()).AddComponent<Grid>();
        grid.m_x = 2;
        grid.m_y = 3;
        // The callback counts how often the group itself is drawn, apart from its grids. It
        // captures the fixture, which must outlive the calls.
        mapController->m_gridGroup->m_callBack = [this] { ++groupDraws; };
    }

    static bool RedSphereAt(Vec3 at) { return !SphereLines(LinesIn(Color::Red()), at, 0.5f).empty(); }
    void Frame() {
        // Clearing first leaves only this frame's lines in the list; otherwise the exact counts
        // below would add up from frame to frame.
        DebugDraw::Clear();
        world.Step(kDt);
    }

    DebugDrawOn debug;
    TriggerBoxDefault* hidden = nullptr;
    CountingTrigger* counting = nullptr;
    int groupDraws = 0;
};

}  // namespace

TEST_F(LevelDrawTest, EachFrameDrawsTheElementsTheGridsAndTheGroup) {
    Frame();
    // The level has started but is not running yet, so the counts below show that drawing does not
    // wait for a run.
    ASSERT_EQ(gc->m_state, GameController::State::Idle);
    EXPECT_EQ(counting->draws, 1);
    EXPECT_EQ(groupDraws, 1);
    EXPECT_TRUE(RedSphereAt({0, 0, 10}));
    EXPECT_TRUE(RedSphereAt({0, 0, 20}));
    EXPECT_TRUE(RedSphereAt({0, 0, 30}));
    // The jump's 11 segments and the path's 20.
    EXPECT_EQ(LinesIn(Color::Yellow()).size(), 31u);
    EXPECT_EQ(LinesIn(kBlue).size(), 4u);  // the grid's border

    // The same checks once the run has begun: the counters go up by one, while the line count
    // stays at 31 because Frame clears the list.
    gc->StartRun();
    Frame();
    EXPECT_EQ(counting->draws, 2);
    EXPECT_EQ(groupDraws, 2);
    EXPECT_EQ(LinesIn(Color::Yellow()).size(), 31u);
}

TEST_F(LevelDrawTest, AnElementThatWentInactiveIsNotDrawn) {
    // The first frame lets the map collect both elements while they are active. What is tested is
    // that activity is looked at again on each later frame.
    Frame();
    // Two ways of being inactive: here the whole object is switched off, on the next line only the
    // component.
    hidden->gameObject().SetActive(false);
    counting->SetEnabled(false);
    Frame();
    EXPECT_FALSE(RedSphereAt({0, 0, 30}));
    EXPECT_TRUE(RedSphereAt({0, 0, 10}));
    // Still the one draw from the first frame.
    EXPECT_EQ(counting->draws, 1);
}

TEST_F(LevelDrawTest, NoGridsWhileTheGroupIsInactive) {
    Frame();
    // Disabling the group silences its grids and its own callback, but not the elements, which are
    // drawn apart from it.
    mapController->m_gridGroup->SetEnabled(false);
    Frame();
    EXPECT_TRUE(LinesIn(kBlue).empty());
    EXPECT_EQ(groupDraws, 1);
    EXPECT_TRUE(RedSphereAt({0, 0, 10}));
}

TEST_F(LevelDrawTest, WhileDebugDrawingIsOffNothingIsAskedOrRecorded) {
    // Overrides the fixture's DebugDrawOn. The level still starts and steps during the two frames
    // that follow.
    DebugDraw::SetEnabled(false);
    Frame();
    Frame();
    EXPECT_EQ(counting->draws, 0);
    EXPECT_EQ(groupDraws, 0);
    EXPECT_TRUE(DebugDraw::lines().empty());

    DebugDraw::SetEnabled(true);
    // Switching on in the middle of a level takes effect on the next frame, with no restart.
    Frame();
    EXPECT_EQ(counting->draws, 1);
    EXPECT_FALSE(DebugDraw::lines().empty());
}

namespace {

// GameController::Instance is shared by all tests in the process, so it is cleared before and
// after each one. The content root has to be set before a level is loaded by name.
class ShippedLevelDrawTest : public AppTest {
protected:
    ShippedLevelDrawTest() {
        GameController::Instance.Reset();
        Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    }
    ~ShippedLevelDrawTest() override { GameController::Instance.Reset(); }

    DebugDrawOn debug;
};

}  // namespace

// Level2 brings the first jump pads, so it has an arc to draw.
TEST_F(ShippedLevelDrawTest, JumpPadLevelShowsItsTriggersArcAndGrids) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("Level2")) << LogText();
    world.Step(kDt);
    GameController* gc = GameController::Instance.Get();
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(gc->m_mapController.Get(), nullptr);

    const std::vector<DebugLine> red = LinesIn(Color::Red());
    // Counted so that the loop cannot pass by finding no trigger at all.
    int triggers = 0;
    for (const Ref<BaseElement>& e : gc->m_mapController->allElements())
        if (auto* trigger = dynamic_cast<BaseTriggerBox*>(e.Get())) {
            ++triggers;
            EXPECT_FALSE(SphereLines(red, trigger->transform().position(), 0.5f).empty()) << trigger->name();
        }
    EXPECT_GT(triggers, 0);

    TriggerBoxJump* jump = world.FindObjectOfType<TriggerBoxJump>();
    ASSERT_NE(jump, nullptr);
    const std::vector<DebugLine> arc = LinesIn(Color::Yellow());
    ASSERT_FALSE(arc.empty());
    // Arc lines are drawn in order from the trigger outward, so the first yellow line must begin
    // where the jump trigger stands.
    EXPECT_TRUE(NearVec(arc.front().from, jump->transform().position()));

    const std::size_t grids = gc->m_mapController->m_gridGroup->GetAllGrid().size();
    EXPECT_GT(grids, 0u);
    // Each grid adds four blue lines, its border, whatever its number of cells.
    EXPECT_EQ(LinesIn(kBlue).size(), 4 * grids);
    EXPECT_TRUE(AllFinite());
}
