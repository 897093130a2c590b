// A clean host bridge and analytics state per test, with fake SDKs to register.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeSdk.h"
#include "analytics/QRLAnalyticsManager.h"
#include "analytics/QRLAnalyticsSettings.h"
#include "analytics/QRLMainCfgUtils.h"
#include "platform/HostBridge.h"
#include "platform/Log.h"

// Compared with whole log lines, so the wording must match the manager's letter for letter.
inline const std::string kAfParamsMissing = "[QuorilSDK QRLAnalyticSDK]: Can't found AppsFlyer params. Not initialize.";
inline const std::string kUmParamsMissing = "[QuorilSDK QRLAnalyticSDK]: Can't found UMCommon params. Not initialize.";

// Made-up ids; the secrets must never show up in the log.
inline const std::string kAppId = "id1480003";
inline const std::string kDevKey = "devkey-Q7f3aZk9";
inline const std::string kUmKey = "umkey-5e1b77c0";

class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    // The bridge, the SDKs found and the configuration handles live as long as the process, so
    // they are dropped together, before and after each test. Recorded calls and log lines are left
    // alone: a test that calls this between cases clears those itself.
    void Clean() {
        HostBridge::Instance().Reset();
        QRLAnalyticsManager::ForgetSDKs();
        QRLMainCfgUtils::ForgetHandles();
    }

    HostBridge& Bridge() { return HostBridge::Instance(); }

    // An Android host with its configuration utility and current activity.
    void OnAndroid(HostStringMap config) {
        sdk.config = std::move(config);
        Bridge().SetRunningPlatform(HostPlatform::Android);
        Bridge().SetCurrentActivity(activity);
        // Registered under the class name in the current settings.
        Bridge().RegisterModule(sdk.HostConfig(QRLAnalyticsSettings::Current().hostConfigClass));
    }
    static HostStringMap AllIds() { return {{"AF_APPID", kAppId}, {"AF_DEVENV", kDevKey}, {"UMENG_APPKEY", kUmKey}}; }

    // The order in which these two helpers are called is the load order of the modules.
    void WithAttribution() { Bridge().RegisterModule(sdk.Attribution()); }
    void WithUmeng() { Bridge().RegisterModule(sdk.Umeng()); }

    // What the start-up component runs.
    static void StartUp() {
        QRLAnalyticsManager::Initialize();
        QRLAnalyticsManager::track();
        QRLAnalyticsManager::setDebug(true);
        QRLAnalyticsManager::trackEvent("af_starup", {{"count", "1"}});
    }

    // Every captured line, for failure messages.
    std::string LogText() const {
        std::string out;
        for (const auto& line : log.lines) out += line.text + "\n";
        return out;
    }

    // Looks for the developer key and the app key; kAppId does not count as a secret here.
    void ExpectNoSecretLogged() const {
        for (const auto& line : log.lines) {
            EXPECT_EQ(line.text.find(kDevKey), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find(kUmKey), std::string::npos) << line.text;
        }
    }

    // The number tells this activity apart from others a test may set.
    HostObject activity{"android.app.Activity", std::make_shared<int>(1)};
    FakeSdk sdk;
    CaptureLog log;
};
