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

namespace {
// Uses the process-wide managers and the current preference store, so the play helper resets the
// first and swaps the second for the length of one run.
class GameEvents : public AnalyticsFixture {
protected:
    // Plays the shipped first level from start-up to its win; returns the
    // stored level number afterwards.
    int PlayLevel1FromStartUp() {
        StateManager::Instance().ResetForTesting();
        ViewModuleManager::Instance().ResetForTesting();
        DataModuleManager::Instance().ResetForTesting();
        EventSystemManager::Instance().ResetForTesting();
        Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
        // The process id keeps test programs running at the same time from sharing a store, and
        // the removal clears a file left under the same id.
        auto file = std::filesystem::temp_directory_path() / ("hb-e2e-analytics-" + std::to_string(::getpid()));
        std::filesystem::remove(file);
        PreferenceStore prefs(file);
        PreferenceStore* before = PreferenceStore::SetCurrent(&prefs);
        std::string error;
        auto replay = Replay::Load(std::string(HOPBEAT_CONTENT_DIR) + "/Replays/Level1.json", &error);
        EXPECT_TRUE(replay) << error;
        // EXPECT_TRUE does not end the function, so this check guards the dereference. After a
        // failed load nothing is played.
        if (replay) {
            World world;
            EXPECT_TRUE(world.scenes().LoadSceneNow("Start"));
            HeadlessOptions o;
            o.replay = &*replay;
            HeadlessRunner::Run(world, o);
        }
        // The global pointer must leave prefs before prefs goes out of scope.
        PreferenceStore::SetCurrent(before);
        // Falls back to 0 when no level was stored, which the callers' check for 1 tells apart
        // from a win.
        int level = prefs.GetInt("CurrentLevelNum", 0);
        std::filesystem::remove(file);
        return level;
    }
};
}  // namespace

TEST_F(GameEvents, StartUpAndAWinReachTheSdkFromTheRealGame) {
    OnAndroid(AllIds());
    WithAttribution();
    EXPECT_EQ(PlayLevel1FromStartUp(), 1);  // the win advanced the level
    auto events = sdk.CallsTo("AppsFlyerSDK.AppsFlyer", "trackRichEvent");
    ASSERT_EQ(events.size(), 2u) << LogText();
    // The ids are compared exactly as the game sends them, "af_starup" included.
    EXPECT_EQ(events[0].args, (HostArgs{"af_starup", HostStringMap{{"count", "1"}}}));
    EXPECT_EQ(events[1].args, (HostArgs{"af_success", HostStringMap{{"levelid", "10000"}}}));
}

TEST_F(GameEvents, AnSdkThatFailsOnTheWinReportDoesNotStopTheLevelAdvance) {
    OnAndroid(AllIds());
    // Drops the recording operation, so that the throwing one added below is the only
    // trackRichEvent of that shape.
    sdk.omit.insert("AppsFlyer.trackRichEvent");
    HostModule m = sdk.Attribution();
    m.classes.front().AddOperation("trackRichEvent", {HostType::String, HostType::StringMap},
                                   [](const HostArgs& a) -> HostValue {
                                       // Only the win report throws; the start-up event still
                                       // succeeds, so the run gets as far as the win.
                                       if (a[0].AsString() == "af_success")
                                           throw std::runtime_error("refused " + kDevKey);
                                       return HostValue();
                                   });
    Bridge().RegisterModule(std::move(m));
    EXPECT_EQ(PlayLevel1FromStartUp(), 1);
    // The exception text contains the key, so this fails if the log copies that text instead of
    // only naming the failed report.
    EXPECT_EQ(LogText().find(kDevKey), std::string::npos);
    EXPECT_NE(LogText().find("the win report failed"), std::string::npos) << LogText();
}
