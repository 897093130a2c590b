// Level elements: tile heights, contact reactions, the map controller's
// registry and progress, and the win trigger's approach actions.
#include <gtest/gtest.h>

#include <optional>

#include "app/EventSystemManager.h"
#include "platform/anim/Animation.h"
#include "platform/physics/Physics.h"
#include "play/EnemyDefault.h"
#include "play/InputController.h"
#include "play/LayerMaskUtil.h"
#include "play/MapController.h"
#include "play/PlayTest.h"
#include "play/PlayerController.h"
#include "play/TileDefault.h"
#include "play/TriggerBoxDefault.h"
#include "play/TriggerBoxFail.h"
#include "play/TriggerBoxJump.h"
#include "play/TriggerBoxWin.h"

namespace {
// Exercises level elements in two ways: alone, with a collider handed straight to their contact
// method, and inside the small test level, where the map controller registers them and the run
// moves the player towards the win trigger. Contact results travel as events, so the tests
// register handlers and read what those leave in globals. In the level tests, changes to the scene
// are made before the first frame, because that frame is where the map is set up.
std::optional<GameController::FailType> g_fail;
int g_fails = 0;
void OnFail(LocalMessageType, const std::any& e) {
    // The cast needs exactly this type in the event; anything else throws std::bad_any_cast.
    g_fail = std::any_cast<GameController::FailType>(e);
    ++g_fails;
}

class ElementsTest : public PlayTest {
protected:
    // The globals outlive a test, so a fail left by an earlier one would otherwise be taken for
    // this one's.
    void SetUp() override {
        g_fail.reset();
        g_fails = 0;
    }
    // An element of type T with one collider on `layer` in a child.
    template <class T>
    std::pair<T*, BoxCollider*> Element(int layer) {
        // The layer is set on the child that holds the collider and not on the element, so a
        // reaction by layer has to read it from the collider's object.
        GameObject& g = world.CreateObject("element");
        T& e = g.AddComponent<T>();
        GameObject& part = world.CreateObject("part", &g);
        part.SetLayer(layer);
        return {&e, &part.AddComponent<BoxCollider>()};
    }
    MapController& Map() const { return *Controller().m_mapController; }
    GameObject* Named(const char* name) const { return world.Find(std::string("Map/") + name); }
};

int Layer(LayerMaskUtil l) { return LayerNumber(l); }
}  // namespace

// No world or level is created here, so the names must already be registered when the tests begin.
TEST(LayerMaskUtilNames, LayersEightToThirteenAreNamedAtStartUp) {
    EXPECT_EQ(Physics::NameToLayer("TileMapGrid"), 8);
    EXPECT_STREQ(Physics::LayerToName(9), "Ground");
    EXPECT_STREQ(Physics::LayerToName(10), "Enemy");
    EXPECT_STREQ(Physics::LayerToName(13), "Background");
}

TEST_F(ElementsTest, TileHeightFollowsTheLineBetweenItsDirectionPoints) {
    GameObject& tile = world.CreateObject("tile");
    tile.SetPosition({0, 7, 0});
    auto& t = tile.AddComponent<TileDefault>();
    GameObject& dir = world.CreateObject("direction", &tile);
    GameObject& fwd = world.CreateObject("forward", &dir);
    GameObject& back = world.CreateObject("back", &dir);
    fwd.SetPosition({0, 0, 0});
    // The line rises from height 0 at z 0 to height 1 at z 4. The tile itself stands at 7, a
    // height the line never gives, so the two sources can't be confused.
    back.SetPosition({0, 1, 4});
    t.OnInit();
    struct Case {
        float z, y;
    };
    // Between the points the height is interpolated, 2 / 4 = 0.5 at z 2; outside them it stays at
    // the nearer end. The x of 3 and y of 100 in the query have no effect on the result.
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{2, 0.5f}, Case{4, 1}, Case{10, 1}})
        EXPECT_FLOAT_EQ(t.GetY({3, 100, c.z}), c.y) << "z " << c.z;
    // Both points at one z: the exit point wins.
    back.SetPosition({0, 1, 0});
    // The point was moved without another OnInit, so GetY has to read the positions at the time of
    // the call. With equal z the interpolation would divide by zero.
    EXPECT_FLOAT_EQ(t.GetY({0, 0, 0}), 1);
    // Without both points the tile is flat at its own height.
    world.DestroyImmediate(&back);
    // OnInit looks the points up again, and now finds one missing.
    t.OnInit();
    EXPECT_FLOAT_EQ(t.GetY({0, 0, 2}), 7);
}

TEST_F(ElementsTest, ContactsFailOnlyWhereTheyShould) {
    EventSystemManager::Instance().RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&OnFail));
    using FT = GameController::FailType;
    struct Case {
        const char* what;
        ICollider* element;
        BoxCollider* collider;
        std::optional<FT> fail;
        // Whether the enemy's log line is expected. It is separate from the fail: an enemy touched
        // on another layer logs the contact but does not end the run.
        bool enemyLine;
    };
    // The same element type appears with two layers, so the table shows where the layer decides
    // (tile, enemy) and where it does not (fail box).
    auto tileGround = Element<TileDefault>(Layer(LayerMaskUtil::Ground));
    auto tileWall = Element<TileDefault>(Layer(LayerMaskUtil::Enemy));
    auto enemyHit = Element<EnemyDefault>(Layer(LayerMaskUtil::Enemy));
    auto enemyOther = Element<EnemyDefault>(Layer(LayerMaskUtil::Ground));
    auto failAny = Element<TriggerBoxFail>(0);
    auto failTrigger = Element<TriggerBoxFail>(Layer(LayerMaskUtil::Trigger));
    auto plain = Element<TriggerBoxDefault>(Layer(LayerMaskUtil::Enemy));
    const Case cases[] = {
        {"tile ground", tileGround.first, tileGround.second, std::nullopt, false},
        {"tile wall", tileWall.first, tileWall.second, FT::Overcome, false},
        {"enemy hit", enemyHit.first, enemyHit.second, FT::Overcome, true},
        {"enemy other layer", enemyOther.first, enemyOther.second, std::nullopt, true},
        {"fail box, default layer", failAny.first, failAny.second, FT::Fall, false},
        {"fail box, trigger layer", failTrigger.first, failTrigger.second, FT::Fall, false},
        {"plain trigger", plain.first, plain.second, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Clearing both per case makes an expected "no fail" mean that this contact raised none,
        // not that an earlier value was overwritten.
        g_fail.reset();
        log.Clear();
        c.element->OnTriggerEnterForRole(*c.collider);
        EXPECT_EQ(g_fail, c.fail) << c.what;
        EXPECT_EQ(log.Contains("BaseEnemy.OnTriggerEnterForRole"), c.enemyLine) << c.what;
    }
}

TEST_F(ElementsTest, MapControllerRegistersActiveCollidersAndUpdatesOnlyWhatNeedsIt) {
    BuildTestScene("MiniLevel.json");
    // Added before the first frame, so registration meets an inactive object and has to leave its
    // collider out.
    GameObject& hidden = world.CreateObject("hidden", Named("TileA"));
    hidden.SetActive(false);
    BoxCollider& hiddenCollider = hidden.AddComponent<BoxCollider>();
    Frame();

    BoxCollider* ground = Named("TileA")->Find("ground")->GetComponent<BoxCollider>();
    EXPECT_EQ(Map().FindElementByColliderID(ground->GetInstanceID()), Named("TileA")->GetComponent<TileDefault>());
    EXPECT_EQ(Map().FindElementByColliderID(hiddenCollider.GetInstanceID()), nullptr);
    EXPECT_EQ(Map().FindElementByColliderID(-12345), nullptr);

    std::vector<std::string> updated;
    for (auto& e : Map().needUpdateElements()) updated.push_back(e->name());
    // The names are sorted so that the check does not depend on the order in which the elements
    // were registered.
    std::sort(updated.begin(), updated.end());
    EXPECT_EQ(updated, (std::vector<std::string>{"GapFail", "Marker", "Win"}));
    // Six elements are registered, but just the three named above are in the update list.
    EXPECT_EQ(Map().allElements().size(), 6u);

    // A refresh drops the collider lookup as well as both lists, so a collider found before is
    // unknown until the map is set up again.
    Map().OnRefresh();
    EXPECT_EQ(Map().FindElementByColliderID(ground->GetInstanceID()), nullptr);
    EXPECT_TRUE(Map().allElements().empty());
    EXPECT_TRUE(Map().needUpdateElements().empty());
}

TEST_F(ElementsTest, ProgressRunsFromStartToEndUnclamped) {
    BuildTestScene("MiniLevel.json");
    Frame();
    struct Case {
        float z, progress;
    };
    // Start lies at z 0 and End at z 20, so z 10 gives 10 / 20 = 0.5. Positions before the start
    // give negative values and those past the end exceed 1; callers that need 0 to 1 must clamp.
    for (Case c : {Case{0, 0}, Case{20, 1}, Case{10, 0.5f}, Case{-4, -0.2f}, Case{30, 1.5f}})
        EXPECT_FLOAT_EQ(Map().GetProgress(c.z), c.progress) << c.z;
    EXPECT_FLOAT_EQ(Controller().GetProgress(), 0) << "the role stands on the start point";
}

TEST_F(ElementsTest, ALevelThatBreaksTheMapRulesIsReported) {
    BuildTestScene("MiniLevel.json");
    // An element nested inside another shares the outer one's colliders.
    Named("TileA")->Find("ground")->AddComponent<TileDefault>();
    // The start point is at z 0 too, which makes the length that progress is divided by zero.
    world.Find("End")->SetPosition({0, 0, 0});
    Frame();
    EXPECT_TRUE(LogHas("belongs to element \"Map/TileA\" and to element \"Map/TileA/ground\""));
    EXPECT_TRUE(LogHas("the end point \"End\" has the start point's z"));
    EXPECT_EQ(Map().GetProgress(5), 0) << "no division by zero";
    // Reported once, not again at every reset.
    log.Clear();
    // A restart sets the map up again with the nested element still in place, so a repeated report
    // would show in the cleared log.
    Controller().Restart();
    EXPECT_FALSE(LogHas("belongs to element"));
}

TEST_F(ElementsTest, WinTriggerSwitchesInputOffThenPlaysTheFinishOncePerAttempt) {
    BuildTestScene("MiniLevel.json");
    Frame();
    auto& win = *Named("Win")->GetComponent<TriggerBoxWin>();
    Animation& finish = *Named("Win")->Find("Finish")->GetComponent<Animation>();
    EXPECT_EQ(win.m_data.listenDistance, 5);
    EXPECT_EQ(win.m_data.animDistance, 3);
    Controller().StartRun();
    PlayerController& player = *Controller().m_playerController;
    // The win element stands at z 20, and the trigger's two distances are measured along z from
    // there.
    auto distance = [&] { return 20 - player.transform().position().z; };
    // Jump the gap on the way.
    while (RoleZ() < 7.8f) Frame();
    Frame(true);
    // Each frame update measures where the player stood after the frame before.
    while (distance() > 5.1f) {
        // The loop stops 0.1 short of the limit of 5, so input must still be on after each of its
        // frames.
        Frame();
        ASSERT_TRUE(Controller().m_inputController->m_isListen) << "at distance " << distance();
    }
    // One frame may carry the player past the limit and the next one measures it, hence two.
    Frames(2);
    EXPECT_FALSE(Controller().m_inputController->m_isListen);
    EXPECT_FALSE(finish.isPlaying());
    // Input is switched on again by hand: if the trigger repeated its first action on the way to
    // the second, the last check on listening would fail.
    Controller().m_inputController->SetListen(true);
    while (distance() > 3.1f) {
        Frame();
        ASSERT_FALSE(finish.isPlaying()) << "at distance " << distance();
    }
    Frames(2);
    EXPECT_TRUE(finish.isPlaying());
    EXPECT_TRUE(Controller().m_inputController->m_isListen) << "input is switched off once per attempt";

    // A reset rewinds the finish and arms both actions again.
    win.OnRefresh();
    win.OnInit();
    EXPECT_FALSE(finish.isPlaying());
    EXPECT_TRUE(win.m_isListenDistance);
    EXPECT_TRUE(win.m_isAnimDistance);
}

TEST_F(ElementsTest, AWinTriggerWithoutAFinishAnimationStillWins) {
    BuildTestScene("MiniLevel.json");
    // Removed before the first frame, so the trigger finds no animation when it is set up.
    world.DestroyImmediate(Named("Win")->Find("Finish"));
    bool won = false;
    // The handler lambda captures nothing, so it reaches the local flag through a static pointer.
    static bool* g_won = nullptr;
    g_won = &won;
    EventSystemManager::Instance().RegisterEvent(LocalMessageType::CC_GAME_WIN,
                                                 HandleEvent([](LocalMessageType, const std::any&) { *g_won = true; }));
    Frame();
    auto& win = *Named("Win")->GetComponent<TriggerBoxWin>();
    EXPECT_FALSE(win.m_animation);
    Controller().StartRun();
    // This puts the player at distance 3, inside the 5 for input and right at the 3 for the
    // animation, so a single update deals with both without an animation to play.
    Controller().m_playerController->transform().SetPosition({0, 10, 17});
    win.OnUpdate(kDt);
    EXPECT_FALSE(Controller().m_inputController->m_isListen);
    win.OnTriggerEnterForRole(*Named("Win")->GetComponent<BoxCollider>());
    EXPECT_TRUE(won);
    EXPECT_EQ(Controller().m_state, GameController::State::Win);
    // The flag it points to ends with this test.
    g_won = nullptr;
}

TEST_F(ElementsTest, SettingsRecordsAreTheElementsOwnAndDefaultAsPlaced) {
    TriggerBoxJump::Data made;
    // A bare record has no jump settings, while a placed element starts with height 1 and distance
    // 1.
    EXPECT_FALSE(made.jumpData.has_value());
    auto jump = Element<TriggerBoxJump>(0).first;
    ReadOrWrite::Record r = jump->Write();
    EXPECT_EQ(r.type, jump->GetReadType());
    // The record points at the element's own data and is no copy, so a write through it changes
    // the element, and it must not outlive the element.
    EXPECT_EQ(r.record, &jump->m_data);
    ASSERT_TRUE(jump->m_data.jumpData);
    EXPECT_EQ(jump->m_data.jumpData->height, 1);
    EXPECT_EQ(jump->m_data.jumpData->distance, 1);

    TriggerBoxJump::Data other;
    other.jumpData = JumpData{4, 6};
    jump->Read({&TriggerBoxJump::Data::Reflect(), &other});
    EXPECT_EQ(jump->m_data.jumpData->distance, 6);
    TriggerBoxWin::Data wrongType;
    // The record carries its type next to the data pointer. Read compares that type first, since
    // treating the data as another struct would read the wrong memory.
    jump->Read({&TriggerBoxWin::Data::Reflect(), &wrongType});
    EXPECT_EQ(jump->m_data.jumpData->distance, 6) << "a record of another type is ignored";

    // The two defaults differ: a plain record has 2, the default value has 3.
    EXPECT_EQ(TriggerBoxWin::Data{}.animDistance, 2);
    EXPECT_EQ(TriggerBoxWin::Data::DefaultValue().animDistance, 3);
    auto tile = Element<TileDefault>(0).first;
    // A tile has no settings, so its record tests false and its type is null.
    EXPECT_FALSE(tile->Write());
    EXPECT_EQ(tile->GetReadType(), nullptr);
    EXPECT_EQ(tile->GetTileObjectType(), TileObjectType::Tile);
}
