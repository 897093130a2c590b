// The level controller: play states, the fail guard, repeated wins, handler
// registration across restarts, and the level end sequences' timing.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "analytics/QRLAnalyticsManager.h"
#include "app/DataModuleManager.h"
#include "app/EventSystemManager.h"
#include "app/State.h"
#include "app/StateManager.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "play/BaseTile.h"
#include "play/CameraController.h"
#include "play/InputController.h"
#include "play/MapController.h"
#include "play/MusicController.h"
#include "play/MusicMaker.h"
#include "play/PlayTest.h"
#include "play/PlayerController.h"
#include "screens/LevelDataModule.h"
#include "screens/LoadingViewModule.h"

namespace {
using FT = GameController::FailType;
using GS = GameController::State;

// Runs the level controller through start, fail, win and restart. Fails and wins are sent as
// events instead of being caused by contacts, and the tests then run frames until the timed end
// sequence has passed the point in question. One fixture runs the level without the loading
// curtain and a derived one adds it, which makes the sequences longer. The counting state takes
// the loading state's place, so leaving the level after a win shows as a number of entries. The
// last tests cover music without a source, run lengths, and a level with parts missing.
class CountingState : public State {
public:
    int enters = 0;
    void OnEnter() override { ++enters; }
    void OnUpdate(float, float) override {}
    void OnExit() override {}
    StateNames GetName() const override { return StateNames::LoadingSelectToGameState; }
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}
};

class GameControllerTest : public PlayTest {
protected:
    void SetUp() override {
        BuildTestScene("MiniLevel.json");
        // The first frame starts the level: the controller registers its handlers and puts player
        // and role at the start.
        Frame();
    }
    // The payload must be a FailType, because the controller casts the event object to that exact
    // type.
    void Fail(FT type) { EventSystemManager::Instance().DispatchEvent(LocalMessageType::CC_GAME_FAIL, type); }
    void Win() { EventSystemManager::Instance().DispatchEvent(LocalMessageType::CC_GAME_WIN); }
    // Runs frames for `seconds` of game time.
    void Seconds(double seconds) {
        // Rounds to the nearest frame. If the division gave 29.9999, plain truncation would run 29
        // frames instead of 30.
        int n = static_cast<int>(seconds / kDt + 0.5);
        Frames(n);
    }
    std::size_t Handlers(LocalMessageType t) const { return EventSystemManager::Instance().HandlerCount(t); }
    std::shared_ptr<CountingState> UseLoadingState() {
        auto s = std::make_shared<CountingState>();
        // The manager and the test share the state, so the test can still read the count after the
        // level has moved on. Call this before a win's sequence ends.
        StateManager::Instance().RegisterState(s);
        return s;
    }
    std::shared_ptr<LevelDataModule> UseLevelData() {
        auto m = std::make_shared<LevelDataModule>();
        DataModuleManager::Instance().RegisterViewModule(m);
        return m;
    }
    Vec3 PlayerPos() const { return Controller().m_playerController->transform().position(); }
};
}  // namespace

TEST_F(GameControllerTest, StandsIdleUntilTheStartButton) {
    EXPECT_EQ(Controller().m_state, GS::Idle);
    EXPECT_EQ(Controller().m_failType, FT::Fall);
    EXPECT_EQ(PlayerPos(), (Vec3{0, 10, 0}));
    // Player and role are separate: the player is held at height 10 while the role stands on the
    // start point.
    EXPECT_EQ(Role().transform().position(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(Controller().m_inputController->m_isListen);
    Frames(10);
    EXPECT_EQ(PlayerPos(), (Vec3{0, 10, 0}));
    EXPECT_EQ(Role().m_state, BaseRole::State::Null);

    Controller().StartRun();
    EXPECT_EQ(Role().m_state, BaseRole::State::Move);
    EXPECT_TRUE(Controller().m_inputController->m_isListen);
    Seconds(0.5);
    // The default speed is 10 units per second, so 0.5 s covers 5 of the level's 20 units, a
    // progress of 0.25.
    EXPECT_NEAR(PlayerPos().z, 5, 1e-4f) << "0.5 s at the default speed";
    EXPECT_NEAR(Controller().GetProgress(), 0.25f, 1e-4f);
}

TEST_F(GameControllerTest, ThePlayerStandsAboveTheStartPointAndTheRoleOnIt) {
    world.Find("Start")->SetPosition({4, 1, 0});
    // The start point is read again at a reset. The player takes its x but keeps height 10; the
    // role takes its height as well.
    Controller().Restart();
    EXPECT_EQ(PlayerPos(), (Vec3{4, 10, 0}));
    EXPECT_EQ(Role().transform().position(), (Vec3{4, 1, 0}));
}

TEST_F(GameControllerTest, ARepeatedFailOnlyTakesTheNewCause) {
    Controller().StartRun();
    Frames(5);
    Fail(FT::Fall);
    Vec3 stopped = PlayerPos();
    // In the fail state a new fail replaces the stored cause and does nothing else: it logs no
    // line and starts no second end sequence.
    Fail(FT::Overcome);
    EXPECT_EQ(Controller().m_state, GS::Fail);
    EXPECT_EQ(Controller().m_failType, FT::Overcome);
    EXPECT_EQ(log.Count("GameController , Fall"), 1u);
    EXPECT_EQ(log.Count("GameController , Overcome"), 0u);
    EXPECT_EQ(Role().m_state, BaseRole::State::Death);
    Frames(10);
    EXPECT_EQ(PlayerPos(), stopped) << "nothing moves after a fail";
    // One end sequence: a single reset one second later.
    Seconds(1.0);
    EXPECT_EQ(Controller().m_state, GS::Idle);
    Seconds(2.0);
    EXPECT_EQ(Controller().m_state, GS::Idle);
    EXPECT_EQ(Handlers(LocalMessageType::CC_GAME_FAIL), 1u);
}

// The fail guard looks for an earlier fail, not for a running level, so a fail while idle is
// handled in full.
TEST_F(GameControllerTest, AFailBeforeTheStartStillRunsTheFailSequence) {
    Fail(FT::Overcome);
    EXPECT_EQ(Controller().m_state, GS::Fail);
    EXPECT_EQ(Role().m_state, BaseRole::State::Death);
    EXPECT_TRUE(log.Contains("GameController , Overcome"));
    EXPECT_FALSE(Controller().m_musicController->m_background->isPlaying());
}

TEST_F(GameControllerTest, AnEventObjectOfTheWrongTypeChangesNothing) {
    Controller().StartRun();
    // The payload is an int, so the cast throws. It must happen before the handler changes
    // anything, as state and cause are still the old ones afterwards.
    EXPECT_THROW(EventSystemManager::Instance().DispatchEvent(LocalMessageType::CC_GAME_FAIL, 5), std::bad_any_cast);
    EXPECT_EQ(Controller().m_state, GS::Run);
    EXPECT_EQ(Controller().m_failType, FT::Fall);
}

TEST_F(GameControllerTest, RestartsLeaveOneRegistrationOfEachHandler) {
    EXPECT_EQ(Handlers(LocalMessageType::CC_GAME_FAIL), 1u);
    EXPECT_EQ(Handlers(LocalMessageType::CC_GAME_WIN), 1u);
    // A reset that registered handlers without removing the old ones would add one per attempt,
    // and a single event would then be handled several times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Controller().StartRun();
        Frames(20);
        Fail(FT::Fall);
        // Long enough for the reset, which comes one second after the fail when there is no
        // curtain.
        Seconds(1.2);
        ASSERT_EQ(Controller().m_state, GS::Idle) << "attempt " << attempt;
        EXPECT_EQ(Handlers(LocalMessageType::CC_GAME_FAIL), 1u);
        EXPECT_EQ(Handlers(LocalMessageType::CC_GAME_WIN), 1u);
    }
    EXPECT_EQ(PlayerPos(), (Vec3{0, 10, 0})) << "each reset puts the player back at the start";
}

TEST_F(GameControllerTest, WinIsExactProgressAndARepeatedWinIsHandledAgain) {
    auto loading = UseLoadingState();
    auto level = UseLevelData();
    int num = level->CurrentLevelNum();
    Controller().StartRun();
    Frames(5);
    Win();
    EXPECT_EQ(Controller().m_state, GS::Win);
    // A win counts as exactly 1 although the player is just five frames into the level, so the
    // value here comes from the state and not from the position.
    EXPECT_EQ(Controller().GetProgress(), 1);
    EXPECT_EQ(Role().m_state, BaseRole::State::Win);
    EXPECT_TRUE(Controller().m_cameraController->m_gameWinEffect->isPlaying());
    // Wins have no guard like the one for fails: the second one starts its own sequence next to
    // the first.
    Win();
    Seconds(1.0);
    // Without a curtain the level moves on 1 + 0.5 = 1.5 s after the win; 1.55 s in total leaves a
    // small margin.
    Seconds(0.55);
    // Two sequences, each moving on a level.
    EXPECT_EQ(level->CurrentLevelNum(), num + 2);
    EXPECT_EQ(loading->enters, 2);
}

TEST_F(GameControllerTest, AWinAtTheLargestLevelNumberStaysThere) {
    UseLoadingState();
    auto level = UseLevelData();
    // Adding 1 to INT_MAX would be signed overflow, which is undefined, so the number has to stay
    // where it is.
    level->SetCurrentLevelNum(INT_MAX);
    Controller().StartRun();
    Frames(5);
    Win();
    Seconds(1.55);
    EXPECT_EQ(level->CurrentLevelNum(), INT_MAX);
}

TEST_F(GameControllerTest, AWinAfterAFailStartsASecondSequence) {
    auto loading = UseLoadingState();
    UseLevelData();
    Controller().StartRun();
    Fail(FT::Fall);
    Seconds(0.5);
    // The fail's sequence wakes at 1.0 s, finds the win and takes 0.5 s more, which ends at 1.5 s.
    // The checks fall at 1.1 s and 1.6 s. The win's own sequence would end at 2.0 s, after the
    // test, so one entry is counted.
    Win();
    EXPECT_EQ(Controller().m_state, GS::Win);
    // The fail's sequence resumes first, sees the win, and moves on.
    Seconds(0.6);
    EXPECT_EQ(loading->enters, 0);
    Seconds(0.5);
    EXPECT_EQ(loading->enters, 1);
}

TEST_F(GameControllerTest, TheControllerReadsEmptyOnceItsSceneIsGone) {
    GameController* gc = &Controller();
    BaseRole& role = Role();
    world.Destroy(&gc->gameObject());
    Frame();
    EXPECT_FALSE(GameController::Instance);
    // A handler left behind would be called on a destroyed controller at the next event.
    EXPECT_EQ(Handlers(LocalMessageType::CC_GAME_FAIL), 0u);
    // The role and elements cope with no controller.
    GameObject& g = world.CreateObject("ground");
    // Layer 9 is Ground, so the contact below has to count as standing even with no controller to
    // ask.
    g.SetLayer(9);
    role.OnTriggerEnter(g.AddComponent<BoxCollider>());
    EXPECT_TRUE(role.IsGround());
    Frames(3);
}

// The level end sequences against the real loading curtain.
class EndSequenceTest : public GameControllerTest {
protected:
    void SetUp() override {
        // The curtain is in place before the level's first frame, so the controller has it from
        // the start.
        UseCurtain();
        GameControllerTest::SetUp();
    }
    LoadingViewModule& Curtain() const {
        // The result is dereferenced unchecked, which holds because SetUp has registered the
        // curtain.
        return *ViewModuleManager::Instance().GetViewModule<LoadingViewModule>(ViewNames::LoadingViewModule);
    }
};

TEST_F(EndSequenceTest, AFailClosesTheCurtainResetsBehindItAndOpensAgain) {
    Controller().StartRun();
    Frames(30);
    Fail(FT::Fall);
    Seconds(0.95);
    // CurtainOpen tells whether the curtain's view is shown, not whether the curtain is drawn
    // apart; it is true while the curtain closes.
    EXPECT_FALSE(CurtainOpen());
    Seconds(0.1);
    ASSERT_TRUE(CurtainOpen()) << "one second after the fail the curtain starts closing";
    // The type names the direction of the movement, so it reads Closed from the moment closing
    // begins. The reset has to wait for the end of the movement.
    EXPECT_EQ(Curtain().loadingType(), LoadingViewModule::LoadingType::Closed);
    EXPECT_EQ(Controller().m_state, GS::Fail);
    Seconds(0.4);
    EXPECT_EQ(Controller().m_state, GS::Fail) << "still closing";
    // Now 1.6 s after the fail: one second of waiting and about half a second of closing have
    // passed.
    Seconds(0.15);
    EXPECT_EQ(Controller().m_state, GS::Idle) << "reset once the curtain has closed";
    EXPECT_EQ(PlayerPos(), (Vec3{0, 10, 0}));
    EXPECT_EQ(Curtain().loadingType(), LoadingViewModule::LoadingType::Closed);
    Seconds(0.5);
    EXPECT_EQ(Curtain().loadingType(), LoadingViewModule::LoadingType::Opened) << "0.5 s later it opens";
    EXPECT_TRUE(CurtainOpen());
    Seconds(0.55);
    EXPECT_FALSE(CurtainOpen()) << "fully open, its view is closed";

    // Playable again.
    Controller().StartRun();
    Frames(10);
    EXPECT_GT(PlayerPos().z, 1);
    EXPECT_EQ(Role().m_state, BaseRole::State::Move);
}

TEST_F(EndSequenceTest, AWinReportsAtOnceAndMovesOnHalfASecondAfterTheCurtainClosed) {
    std::vector<HostArgs> events;
    auto af = std::make_shared<HostClass>();
    af->name = "AppsFlyerLib";
    // The operation keeps a reference to the local event list, so it must not be called once this
    // test has returned.
    af->AddOperation("trackRichEvent", {HostType::String, HostType::StringMap}, [&](const HostArgs& args) {
        events.push_back(args);
        return HostValue();
    });
    QRLAnalyticsManager::af_Type = af;
    QRLAnalyticsManager::isAppsFlyerEnable = true;
    auto loading = UseLoadingState();
    auto level = UseLevelData();
    // The reported id is 7, set apart from the level number, which is what the win raises later.
    level->SetCurrentLevelID(7);
    int num = level->CurrentLevelNum();

    Controller().StartRun();
    Win();
    // Both fields are static and would affect later tests. They are reset before the first ASSERT,
    // which could leave the test early. No frame has run since the win, so the report was sent
    // during the event itself.
    QRLAnalyticsManager::isAppsFlyerEnable = false;
    QRLAnalyticsManager::af_Type.reset();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][0].AsString(), "af_success");
    EXPECT_EQ(events[0][1].AsStringMap(), (HostStringMap{{"levelid", "7"}}));

    Seconds(1.05);
    ASSERT_TRUE(CurtainOpen());
    // Now 1.55 s after the win, with the curtain closed since about 1.5 s. The move to the next
    // level follows at about 2.0 s, and the check after the next wait falls at 2.05 s.
    Seconds(0.5);
    EXPECT_EQ(loading->enters, 0) << "the curtain has just closed";
    EXPECT_EQ(level->CurrentLevelNum(), num);
    Seconds(0.5);
    EXPECT_EQ(loading->enters, 1);
    EXPECT_EQ(level->CurrentLevelNum(), num + 1);
    EXPECT_TRUE(CurtainOpen()) << "the curtain stays closed for the next level";
}

TEST(MusicWithoutSource, StartFailAndWinPlayNothingAndRaiseNothing) {
    World world;
    GameObject& g = world.CreateObject("music");
    // The object has no audio source, so each of the calls below has to cope with finding none.
    auto& music = g.AddComponent<MusicController>();
    EXPECT_NO_THROW({
        music.OnInit();
        music.OnStartRun();
        music.OnFail(FT::Fall);
        music.OnWin();
    });
}

TEST(MusicMakerLength, TimeBecomesRunLengthAtItsSpeed) {
    World world;
    auto& maker = world.CreateObject("maker").AddComponent<MusicMaker>();
    world.Step(1.0 / 60);
    // Length is time multiplied by speed: 10 units in 2 s means a default of 5 units per second,
    // and 0.5 s at speed 8 gives 4.
    EXPECT_NEAR(maker.GetLenghtByTime(2), 10, 1e-4f);
    maker.m_speed = 8;
    EXPECT_NEAR(maker.GetLenghtByTime(0.5f), 4, 1e-4f);
}

// A level scene that lacks a part it needs is reported and stays idle.
class BrokenLevelTest : public PlayTest {};

TEST_F(BrokenLevelTest, MissingPartsAreNamedAndTheLevelStaysIdle) {
    std::ifstream in(std::string(HOPBEAT_SOURCE_DIR) + "/tests/play/MiniLevel.json");
    nlohmann::json doc = nlohmann::json::parse(in);
    for (auto& o : doc["objects"])
        if (o["name"] == "GameController") {
            // The edit relies on the order of components in the level file: the first holds the
            // player reference, the second the map's end point.
            o["components"][0].erase("m_playerController");
            o["components"][1].erase("m_end");
        }
    // The scene is built from the edited document in memory; no file of that name is read.
    SceneFile::BuildScene(world, doc, "Broken.json", world.scenes().activeSceneHandle());
    EXPECT_NO_THROW(Frame());
    EXPECT_TRUE(
        LogHas("GameController \"GameController\" cannot run the level, it is missing "
               "m_playerController, m_mapController.m_end"))
        << LogText();
    // The start is refused with a message and the state stays Idle, so later frames and the
    // progress query never reach the absent parts.
    Controller().StartRun();
    EXPECT_EQ(Controller().m_state, GS::Idle);
    EXPECT_TRUE(LogHas("the run cannot start"));
    EXPECT_NO_THROW(Frames(5));
    EXPECT_EQ(Controller().GetProgress(), 0);
}
