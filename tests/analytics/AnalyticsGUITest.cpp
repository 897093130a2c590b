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

TEST_F(AnalyticsGUITest, AFailingSdkIsLoggedAndTheSceneStillLoads) {
    HostModule m;
    m.AddClass("", "AppsFlyer").AddOperation("setIsDebug", {HostType::Bool}, [](const HostArgs&) -> HostValue {
        throw std::runtime_error("sdk refused");
    });
    Bridge().RegisterModule(std::move(m));
    EXPECT_NO_THROW(LoadStartScene());
    EXPECT_TRUE(world.Find("Launcher"));
    ASSERT_EQ(log.lines.size(), 1u) << LogText();
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_NE(log.lines[0].text.find("sdk refused"), std::string::npos);
}
