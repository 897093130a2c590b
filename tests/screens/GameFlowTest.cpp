#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/DataModuleManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/SceneManager.h"
#include "platform/ui/Text.h"
#include "screens/LevelDataModule.h"
#include "screens/ScreensTest.h"

namespace {
// The whole app from the start scene, with the launcher driving the frames.
class GameFlowTest : public ScreensTest {
protected:
    StateNames Current() { return states.CurrentState()->GetName(); }
    // Frames of 0.1 s until `name` is current. Loads parse on a worker thread,
    // so frames wait a little for it; the bound only keeps a broken flow from
    // hanging the test.
    int FramesUntil(StateNames name) {
        int frames = 0;
        while (Current() != name && frames < 2000) {
            world.Step(0.1);
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }
    std::string HudText(const char* path) {
        return Root(ViewNames::GameViewModule)->Find(path)->GetComponent<Text>()->text;
    }

    StateManager& states = StateManager::Instance();
    ViewModuleManager& views = ViewModuleManager::Instance();
};
}  // namespace

TEST_F(GameFlowTest, FromStartUpIntoTheFirstLevelAndOnToTheNext) {
    // Stopped game time: the curtain runs on real time and still opens.
    world.time().timeScale = 0;
    ASSERT_TRUE(world.scenes().LoadSceneNow("Start")) << LogText();
    EXPECT_EQ(Current(), StateNames::LoadingSelectToGameState);

    const int frames = FramesUntil(StateNames::GameState);
    ASSERT_EQ(Current(), StateNames::GameState) << LogText();
    // Load, then five frames of the curtain opening over 0.5 s.
    EXPECT_GE(frames, 6);
    EXPECT_EQ(world.scenes().activeSceneName(), "LevelA");
    EXPECT_TRUE(world.Find("LevelA"));
    EXPECT_FALSE(world.Find("AnalyticsGUI"));  // the start scene is gone, the launcher stays
    EXPECT_TRUE(world.Find("GameLauncher"));
    EXPECT_TRUE(views.IsOpened(ViewNames::GameViewModule));
    EXPECT_FALSE(views.IsOpened(ViewNames::LoadingViewModule));
    EXPECT_TRUE(Root(ViewNames::GameViewModule)->Find("TutorialStartButton")->activeSelf());
    EXPECT_EQ(HudText("TopBar/LevelBadge0/LevelNum0"), "1");
    EXPECT_TRUE(prefs.HasKey("IsFirst"));

    // What a won level does: the next number, then the loading state.
    auto level = DataModuleManager::Instance().GetDataModule<LevelDataModule>(DataNames::LevelDataModule);
    level->SetCurrentLevelNum(level->CurrentLevelNum() + 1);
    level->RefreshData();
    log.Clear();
    states.ActiveState(StateNames::LoadingSelectToGameState);
    // The curtain is up before the HUD closes.
    EXPECT_EQ(log.Texts().at(0), "LoadingSelectToGameState: onEnter");
    EXPECT_EQ(log.Texts().at(1), "GameState: onExit");
    EXPECT_TRUE(views.IsOpened(ViewNames::LoadingViewModule));
    EXPECT_FALSE(views.IsOpened(ViewNames::GameViewModule));

    FramesUntil(StateNames::GameState);
    ASSERT_EQ(Current(), StateNames::GameState) << LogText();
    EXPECT_EQ(world.scenes().activeSceneName(), "LevelB");
    EXPECT_FALSE(world.Find("LevelA"));
    EXPECT_TRUE(Root(ViewNames::GameViewModule)->Find("StartButton")->activeSelf());
    EXPECT_FALSE(Root(ViewNames::GameViewModule)->Find("TutorialStartButton")->activeSelf());
    EXPECT_EQ(HudText("TopBar/LevelBadge0/LevelNum0"), "2");
    EXPECT_EQ(HudText("TopBar/LevelBadge1/LevelNum1"), "3");
}
