// The shipped game, start-up to a win of the first level from its replay, with
// a fake attribution SDK registered in the host bridge.
#include <filesystem>

#include "AnalyticsFixture.h"
#include "app/DataModuleManager.h"
#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/headless/HeadlessRunner.h"

TEST_F(AnalyticsFixture, StartUpAndAWinReachTheSdkFromTheRealGame) {
    StateManager::Instance().ResetForTesting();
    ViewModuleManager::Instance().ResetForTesting();
    DataModuleManager::Instance().ResetForTesting();
    EventSystemManager::Instance().ResetForTesting();
    OnAndroid(AllIds());
    WithAttribution();

    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    auto prefsFile = std::filesystem::temp_directory_path() / ("hb-e2e-analytics-" + std::to_string(::getpid()));
    std::filesystem::remove(prefsFile);
    PreferenceStore prefs(prefsFile);
    PreferenceStore* before = PreferenceStore::SetCurrent(&prefs);

    std::string error;
    auto replay = Replay::Load(std::string(HOPBEAT_CONTENT_DIR) + "/Replays/Level1.json", &error);
    ASSERT_TRUE(replay) << error;
    {
        World world;
        ASSERT_TRUE(world.scenes().LoadSceneNow("Start"));
        HeadlessOptions o;
        o.replay = &*replay;
        HeadlessRunner::Run(world, o);
    }
    PreferenceStore::SetCurrent(before);
    std::filesystem::remove(prefsFile);

    auto events = sdk.CallsTo("AppsFlyerSDK.AppsFlyer", "trackRichEvent");
    ASSERT_EQ(events.size(), 2u) << LogText();
    EXPECT_EQ(events[0].args, (HostArgs{"af_starup", HostStringMap{{"count", "1"}}}));
    EXPECT_EQ(events[1].args, (HostArgs{"af_success", HostStringMap{{"levelid", "10000"}}}));
    // The level advanced after the win.
    EXPECT_EQ(prefs.GetInt("CurrentLevelNum", 0), 1);
}
