/*
 * Follows the loading state from its entry to the start of play: entering it opens the curtain,
 * finds the scene of the wanted level in the level table and begins a background load, and later
 * frames finish the load and open the curtain. A level that cannot be loaded is replaced by level
 * 10000, and if that fails too the game is asked to quit. The load finishes on its own, but the
 * state reacts to it on a following frame, so the tests run at least one more Frame() before they
 * read the outcome.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/DataModuleManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/SceneManager.h"
#include "screens/LevelDataModule.h"
#include "screens/LoadingSelectToGameState.h"
#include "screens/LoadingViewModule.h"
#include "screens/ScreensContent.h"
#include "screens/ScreensTest.h"
#include "tables/TableTestSupport.h"

namespace {
class LoadingStateTest : public ScreensTest {
protected:
    LoadingStateTest() {
        LoadShippedPool();
        views.RegisterViewModule(std::make_shared<ViewModuleData>(curtain, nullptr));
        states.RegisterState(loading);
    }
    // Takes a level number, not an id: 0 plays 10000 and 4 plays 10004. The log is cleared after
    // the level data is built, because its constructor may log the mapping, so the log then holds
    // what the entry itself writes.
    void Enter(int levelNum) {
        prefs.SetInt("CurrentLevelNum", levelNum);
        DataModuleManager::Instance().RegisterViewModule(std::make_shared<LevelDataModule>());
        log.Clear();
        states.ActiveState(StateNames::LoadingSelectToGameState);
    }
    // Counts errors alone, so a test that expects 1 also shows that the error is not repeated.
    std::size_t ErrorsMentioning(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& line : log.lines)
            if (line.level == LogLevel::Error && line.text.find(text) != std::string::npos) ++n;
        return n;
    }
    // Frames until the background load is over. The parse runs on a worker
    // thread, so frames wait a little for it; the bound only keeps a broken
    // loader from hanging the test.
    void FramesUntilLoaded() {
        // Also ends when sceneLoading() is null, which is the case once the state has let go of
        // the load or never had one.
        for (int i = 0; i < 5000 && loading->sceneLoading() && !loading->sceneLoading()->isDone; ++i) {
            // A tiny step, so that waiting for the worker thread adds hardly any game time.
            Frame(0.001f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ViewModuleManager& views = ViewModuleManager::Instance();
    StateManager& states = StateManager::Instance();
    std::shared_ptr<LoadingViewModule> curtain = std::make_shared<LoadingViewModule>();
    std::shared_ptr<LoadingSelectToGameState> loading = std::make_shared<LoadingSelectToGameState>();
};

// Restores a scene file a test has broken or removed.
struct SceneFileGuard {
    explicit SceneFileGuard(std::string n) : name(std::move(n)) {}
    // Runs as well when an ASSERT leaves the test early, so later tests find the scene intact.
    ~SceneFileGuard() { ScreensContent::WriteLevelScene(name); }
    std::string name;
};
}  // namespace

TEST_F(LoadingStateTest, EntryShowsTheClosedCurtainAndLoadsTheStoredLevel) {
    Enter(2);  // level number 2 plays 10002
    // No frame has run yet, so the open view, the closed curtain and the load all come from the
    // entry itself.
    EXPECT_TRUE(views.IsOpened(ViewNames::LoadingViewModule));
    EXPECT_EQ(Root(ViewNames::LoadingViewModule)->parent(), views.GetSceneObjectByUILayers(UILayers::Second));
    EXPECT_EQ(Root(ViewNames::LoadingViewModule)->Find("Up")->localPosition(), Vec3::Zero());
    EXPECT_EQ(loading->levelID(), 10002);
    ASSERT_TRUE(loading->sceneLoading());
    EXPECT_EQ(loading->sceneLoading()->sceneName, "LevelC");
}

TEST_F(LoadingStateTest, TheCurtainStartsOpeningOnTheFrameAfterTheLoadIsDone) {
    Enter(0);
    FramesUntilLoaded();
    ASSERT_TRUE(loading->sceneLoading());
    ASSERT_TRUE(loading->sceneLoading()->isDone);
    EXPECT_EQ(world.scenes().activeSceneName(), "LevelA");
    // The load is over, but the state has not looked at it yet, so the curtain has not begun to
    // move.
    EXPECT_EQ(curtain->loadingType(), LoadingViewModule::LoadingType::Null);
    // In this frame the state sees the finished load, starts the opening and lets go of the load,
    // which is why sceneLoading() is null afterwards.
    Frame();
    EXPECT_EQ(curtain->loadingType(), LoadingViewModule::LoadingType::Opened);
    EXPECT_FALSE(loading->sceneLoading());
}

TEST_F(LoadingStateTest, AnUnplayableLevelFallsBackToTheFirstLevelOnce) {
    struct Case {
        const char* what;
        int level;
        std::string error;
    };
    // "./Start" leads to the start scene although its text differs from "Start", so a plain
    // comparison of names would let it through.
    const Case cases[] = {
        {"no table row", 424242, "the level table has no row for level 424242"},
        {"no scene file", 10004, "level 10004 names the scene \"Missing\", but there is no file Scenes/Missing.json"},
        {"a name out of the content folder", 10005, "level 10005 names the scene \"../Escape\", which is refused"},
        {"the start scene", 9001, "level 9001 names the scene \"./Start\", which is refused: it is the start scene"},
    };
    DataModuleManager::Instance().RegisterViewModule(std::make_shared<LevelDataModule>());
    for (const Case& c : cases) {
        log.Clear();
        // Asks for an id directly, which also reaches ids that no level number leads to, such as
        // 424242 and 9001. No frame runs between the cases, so each entry takes over while the
        // load of the one before is still there.
        loading->RequestLevel(c.level);
        states.ActiveState(StateNames::LoadingSelectToGameState);
        EXPECT_EQ(ErrorsMentioning(c.error), 1u) << c.what << "\n" << LogText();
        EXPECT_EQ(ErrorsMentioning("loading the first level 10000 instead"), 1u) << c.what;
        EXPECT_EQ(loading->levelID(), 10000) << c.what;
        ASSERT_TRUE(loading->sceneLoading()) << c.what;
        EXPECT_EQ(loading->sceneLoading()->sceneName, "LevelA") << c.what;
        EXPECT_TRUE(views.IsOpened(ViewNames::LoadingViewModule)) << c.what;
        EXPECT_FALSE(world.quitRequested()) << c.what;
    }
}

TEST_F(LoadingStateTest, ASceneFileThatFailsToBuildFallsBackToTheFirstLevel) {
    SceneFileGuard guard("LevelB");
    // The file is valid JSON with a misspelt key, so it passes the checks made on entry and fails
    // only while its objects are built. The guard already exists at this point and will restore
    // it.
    WriteAll(ScreensContent::Root() / "Scenes" / "LevelB.json", std::string(R"({"objects": [{"nmae": "x"}]})"));
    Enter(1);
    ASSERT_EQ(loading->sceneLoading()->sceneName, "LevelB");
    FramesUntilLoaded();
    Frame();  // the state sees the failed load
    EXPECT_EQ(ErrorsMentioning("LevelB"), 1u) << LogText();
    EXPECT_EQ(loading->levelID(), 10000);
    ASSERT_TRUE(loading->sceneLoading());
    EXPECT_EQ(loading->sceneLoading()->sceneName, "LevelA");
    EXPECT_FALSE(world.quitRequested());
}

// A start scene without the curtain's layer: the curtain cannot open, so it
// cannot report its end either; the level starts without it.
TEST_F(LoadingStateTest, ACurtainThatCannotOpenDoesNotHoldTheLevelBack) {
    // Does nothing but answer to the name GameState, so the loading state has somewhere to go
    // without the HUD and its data.
    struct PlayState : State {
        void OnEnter() override {}
        void OnUpdate(float, float) override {}
        void OnExit() override {}
        StateNames GetName() const override { return StateNames::GameState; }
        void RegisterEvents(EventSystemManager&) override {}
        void UnRegisterEvents(EventSystemManager&) override {}
    };
    auto play = std::make_shared<PlayState>();
    states.RegisterState(play);
    GameObject* second = views.GetSceneObjectByUILayers(UILayers::Second);
    ASSERT_NE(second, nullptr);
    world.Destroy(second);
    // Lets the removal of the layer finish before the entry tries to open the curtain on it.
    Frame();
    Enter(0);
    EXPECT_FALSE(views.IsOpened(ViewNames::LoadingViewModule));
    FramesUntilLoaded();
    // Gives the state frames to notice the finished load and move on, although no curtain will
    // report its end.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(world.scenes().activeSceneName(), "LevelA");
    // The same object, and not just the same name, has to be current.
    EXPECT_EQ(states.CurrentState(), play.get()) << "the loading state is still waiting";
    EXPECT_FALSE(world.quitRequested());
}

TEST_F(LoadingStateTest, WithoutAPlayableFirstLevelTheGameStopsCleanly) {
    SceneFileGuard guard("LevelA");
    ScreensContent::RemoveScene("LevelA");
    // Two failures follow each other: 10004 has no scene file, and neither has the fallback 10000.
    // The fallback is tried once, so the state ends up asking to quit and does not retry forever.
    Enter(4);  // plays 10004, which has no scene either
    EXPECT_EQ(ErrorsMentioning("no playable level"), 1u) << LogText();
    EXPECT_TRUE(world.quitRequested());
    EXPECT_FALSE(loading->sceneLoading());
    // The curtain stays up and nothing breaks in later frames.
    Frame();
    EXPECT_TRUE(views.IsOpened(ViewNames::LoadingViewModule));
}
