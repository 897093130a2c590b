/*
 * Runs the start-up component the way a game does, by building a scene that contains it, and
 * checks what reaches the fake SDKs and the log. Host and SDKs must be registered before the scene
 * is built, because the start event is sent during the build and not in a later frame. Failures
 * must end as one log line without secrets and leave the scene loaded.
 */
#include <functional>

#include "AnalyticsFixture.h"
#include "analytics/QRLAnalyticsGUI.h"
#include "platform/SceneFile.h"
#include "platform/World.h"

namespace {
const char* const kStartScene = R"({"objects": [
    {"name": "Launcher", "components": [{"type": "QRLAnalyticsGUI"}]}
]})";
}

class AnalyticsGUITest : public AnalyticsFixture {
protected:
    void LoadStartScene() {
        SceneFile::BuildScene(world, SceneFile::Parse(kStartScene, "Start.json"), "Start.json", 1);
    }
    World world;
};

TEST_F(AnalyticsGUITest, StartSceneSendsTheStartEventOnceAndNothingPerFrame) {
    OnAndroid(AllIds());
    WithAttribution();
    WithUmeng();
    LoadStartScene();
    const std::vector<SdkCall> events = sdk.CallsTo("AppsFlyerSDK.AppsFlyer", "trackRichEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args, (HostArgs{"af_starup", HostStringMap{{"count", "1"}}}));
    EXPECT_EQ(sdk.CallsTo("Umeng.Analytics", "Event").size(), 1u);
    EXPECT_EQ(sdk.CallsTo("Umeng.UMCommon", "Init").size(), 1u);

    // Counted after the build, so five frames of a sixtieth of a second must add no call of any
    // kind.
    const std::size_t after = sdk.calls.size();
    for (int i = 0; i < 5; ++i) world.Step(1.0 / 60);
    EXPECT_EQ(sdk.calls.size(), after);
    EXPECT_TRUE(log.lines.empty()) << LogText();
}

TEST_F(AnalyticsGUITest, WithoutSdksTheStartSceneLogsNothingOnDesktop) {
    LoadStartScene();
    world.Step(1.0 / 60);
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_TRUE(log.lines.empty()) << LogText();
}

TEST_F(AnalyticsGUITest, FailuresAreLoggedWithoutSecretsAndTheSceneStillLoads) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        const char* expected;  // part of the one error line
    };
    const Case cases[] = {
        {"an SDK throws with the key in its message",
         [&] {
             OnAndroid(AllIds());
             HostModule m;
             m.AddClass("", "AppsFlyer")
                 .AddOperation("setAppsFlyerKey", {HostType::String}, [](const HostArgs& a) -> HostValue {
                     // The argument is the developer key, so logging the exception's own message
                     // would leak it. The expected line is a general one.
                     throw std::runtime_error("bad key " + a[0].AsString());
                 });
             Bridge().RegisterModule(std::move(m));
         },
         "an SDK call failed"},
        {"the host has no configuration utility", [&] { Bridge().SetRunningPlatform(HostPlatform::Android); },
         "com.quoril.sdk.QRLMainCfgUtils not found"},
    };
    for (const Case& c : cases) {
        Clean();
        log.Clear();
        c.setUp();
        // A fresh world for each case; in a shared one, a Launcher from the case before would
        // satisfy the Find below.
        World local;
        EXPECT_NO_THROW(SceneFile::BuildScene(local, SceneFile::Parse(kStartScene, "Start.json"), "Start.json", 1))
            << c.what;
        EXPECT_TRUE(local.Find("Launcher")) << c.what;
        // One line also shows that start-up stops at the first failure: the class in the first
        // case has no setIsDebug, so going on would log that as well.
        ASSERT_EQ(log.lines.size(), 1u) << c.what << "\n" << LogText();
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_NE(log.lines[0].text.find(c.expected), std::string::npos) << log.lines[0].text;
        ExpectNoSecretLogged();
    }
}
