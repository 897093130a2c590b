/*
 * Pins what the analytics manager sends to its two SDKs, in which order, and what it logs when
 * ids, SDKs or operations are absent. A test sets up the bridge for a platform, registers fake SDK
 * modules, calls the manager's static functions and compares the recorded calls and log lines,
 * mostly as whole lists, so that an extra call fails as surely as a missing one. Modules must be
 * registered before the manager finds its first SDK, since later ones go unnoticed. The manager
 * and the bridge keep their state between calls, so tests that loop over cases reset both by hand.
 */
#include <clocale>
#include <functional>
#include <locale>

#include "AnalyticsFixture.h"

namespace {
using Ops = std::vector<std::string>;
// Full class names as they appear in sdk.Ops(), which joins class and operation with a dot, as in
// AppsFlyerSDK.AppsFlyer.init.
const std::string AF = "AppsFlyerSDK.AppsFlyer";
const std::string GA = "Umeng.GA";
const std::string AN = "Umeng.Analytics";
const std::string UC = "Umeng.UMCommon";
}  // namespace

class AnalyticsManagerTest : public AnalyticsFixture {};

// --- finding the SDKs

TEST_F(AnalyticsManagerTest, NeitherSdkOnDesktopCallsAndLogsNothing) {
    StartUp();
    // StartUp does not cover purchases and stopping, so they are called here too; they must be
    // just as silent without an SDK.
    QRLAnalyticsManager::trackEventPurchase("gem", 2, 1.0, "USD");
    QRLAnalyticsManager::stopTrack();
    EXPECT_FALSE(QRLAnalyticsManager::isAppsFlyerEnable);
    EXPECT_FALSE(QRLAnalyticsManager::isUmengEnable);
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_TRUE(log.lines.empty()) << LogText();
}

TEST_F(AnalyticsManagerTest, NeitherSdkOnAndroidLogsOnlyTheMissingIds) {
    // The ids are checked even though no SDK is registered, so both messages appear, attribution
    // first.
    OnAndroid({});
    StartUp();
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_EQ(log.Texts(), (Ops{kAfParamsMissing, kUmParamsMissing}));
}

TEST_F(AnalyticsManagerTest, NeitherSdkOnAndroidWithIdsLogsNothing) {
    OnAndroid(AllIds());
    StartUp();
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_TRUE(log.lines.empty());
    // The ids were asked for with the current activity as context.
    EXPECT_EQ(sdk.lastContext, HostValue(activity));
}

TEST_F(AnalyticsManagerTest, AndroidWithoutTheHostUtilityPassesTheFailureUp) {
    // Sets the platform without OnAndroid, so the configuration class is not registered. The ids
    // are read before any SDK call, which is why the attribution SDK has recorded nothing when the
    // exception arrives.
    Bridge().SetRunningPlatform(HostPlatform::Android);
    WithAttribution();
    EXPECT_THROW(QRLAnalyticsManager::Initialize(), HostBridgeError);
    EXPECT_TRUE(sdk.calls.empty());
}

TEST_F(AnalyticsManagerTest, FirstAttributionClassInLoadOrderWinsWhateverItsNamespace) {
    HostModule early;
    // Registered ahead of the usual module. The class name alone decides, so the namespace
    // Vendor.Old is accepted and AppsFlyerSDK.AppsFlyer is passed over.
    early.AddClass("Vendor.Old", "AppsFlyer");
    Bridge().RegisterModule(std::move(early));
    WithAttribution();
    QRLAnalyticsManager::checkSDKEnv();
    ASSERT_TRUE(QRLAnalyticsManager::isAppsFlyerEnable);
    EXPECT_EQ(QRLAnalyticsManager::af_Type->FullName(), "Vendor.Old.AppsFlyer");
    EXPECT_FALSE(QRLAnalyticsManager::isUmengEnable);
}

TEST_F(AnalyticsManagerTest, SecondServiceNeedsAllThreeClassesInItsNamespace) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> classes;  // namespace, name; one module each
        bool enabled;
    };
    // Having the three names is not enough. In the fourth case Analytics sits in Other, and in the
    // last all three share the global namespace; both leave the service off.
    const Case cases[] = {
        {"all three", {{"Umeng", "GA"}, {"Umeng", "Analytics"}, {"Umeng", "UMCommon"}}, true},
        {"split across modules in any order", {{"Umeng", "UMCommon"}, {"Umeng", "GA"}, {"Umeng", "Analytics"}}, true},
        {"one missing", {{"Umeng", "GA"}, {"Umeng", "Analytics"}}, false},
        {"one in another namespace", {{"Umeng", "GA"}, {"Other", "Analytics"}, {"Umeng", "UMCommon"}}, false},
        {"global namespace", {{"", "GA"}, {"", "Analytics"}, {"", "UMCommon"}}, false},
    };
    for (const Case& c : cases) {
        // Without this, classes from earlier cases would still be registered, and a service
        // already found would keep the manager from looking again.
        Clean();
        for (const auto& [ns, name] : c.classes) {
            HostModule m;
            m.AddClass(ns, name);
            // One module for each class, so the search has to gather the three across modules.
            Bridge().RegisterModule(std::move(m));
        }
        QRLAnalyticsManager::checkSDKEnv();
        EXPECT_EQ(QRLAnalyticsManager::isUmengEnable, c.enabled) << c.what;
        EXPECT_FALSE(QRLAnalyticsManager::isAppsFlyerEnable) << c.what;
    }
}

TEST_F(AnalyticsManagerTest, LooksAgainOnlyWhileNothingWasFound) {
    QRLAnalyticsManager::setDebug(true);  // nothing there yet
    WithAttribution();
    QRLAnalyticsManager::setDebug(true);  // looks again and finds it
    EXPECT_EQ(sdk.Ops(), (Ops{AF + ".setIsDebug"}));

    WithUmeng();
    // Finding one SDK ends the search for both. Umeng was registered after that, so it stays
    // unknown and the call goes to the attribution SDK alone.
    QRLAnalyticsManager::setDebug(false);  // the attribution SDK is known: no new look
    EXPECT_FALSE(QRLAnalyticsManager::isUmengEnable);
    EXPECT_EQ(sdk.Ops(), (Ops{AF + ".setIsDebug", AF + ".setIsDebug"}));
}

// --- start-up and events

TEST_F(AnalyticsManagerTest, AttributionOnlyOnAndroidStartsItAndGetsEachEventOnce) {
    OnAndroid(AllIds());
    WithAttribution();
    StartUp();
    // The first three calls come from Initialize, the fourth from setDebug and the last from
    // trackEvent. track adds nothing here: on Android there is no trackAppLaunch, and the second
    // service is absent.
    EXPECT_EQ(sdk.Ops(), (Ops{AF + ".setAppsFlyerKey", AF + ".init", AF + ".setAppID", AF + ".setIsDebug",
                              AF + ".trackRichEvent"}));
    EXPECT_EQ(sdk.calls[0].args, (HostArgs{kDevKey}));
    EXPECT_EQ(sdk.calls[1].args, (HostArgs{kDevKey}));  // the one-parameter init
    EXPECT_EQ(sdk.calls[2].args, (HostArgs{kAppId}));
    EXPECT_EQ(sdk.calls[3].args, (HostArgs{true}));
    EXPECT_EQ(sdk.calls[4].args, (HostArgs{"af_starup", HostStringMap{{"count", "1"}}}));
    EXPECT_TRUE(log.lines.empty());

    // Drops the start-up calls, so the count below belongs to this one event.
    sdk.calls.clear();
    QRLAnalyticsManager::trackEvent("af_success", {{"levelid", "12"}});
    ASSERT_EQ(sdk.calls.size(), 1u);
    EXPECT_EQ(sdk.calls[0], (SdkCall{AF, "trackRichEvent", {"af_success", HostStringMap{{"levelid", "12"}}}}));
}

TEST_F(AnalyticsManagerTest, BothOnAndroidAttributionFirstAndTheSameEvent) {
    OnAndroid(AllIds());
    WithUmeng();  // loaded first, still served second
    WithAttribution();
    StartUp();
    // Within each manager function the attribution SDK is served before the second service.
    // Initialize gives the first four calls, track gives Start, and setDebug and trackEvent give a
    // pair each.
    EXPECT_EQ(sdk.Ops(), (Ops{AF + ".setAppsFlyerKey", AF + ".init", AF + ".setAppID", UC + ".Init", AN + ".Start",
                              AF + ".setIsDebug", AN + ".SetLogEnabled", AF + ".trackRichEvent", AN + ".Event"}));
    // All four arguments are pinned, including the null at the end.
    EXPECT_EQ(sdk.CallsTo(UC, "Init")[0].args, (HostArgs{kUmKey, "umeng", 0, nullptr}));
    EXPECT_EQ(sdk.CallsTo(AN, "SetLogEnabled")[0].args, (HostArgs{true}));

    sdk.calls.clear();
    const HostStringMap info{{"levelid", "12"}, {"extra", "a b"}};
    QRLAnalyticsManager::trackEvent("af_success", info);
    ASSERT_EQ(sdk.Ops(), (Ops{AF + ".trackRichEvent", AN + ".Event"}));
    EXPECT_EQ(sdk.calls[0].args, (HostArgs{"af_success", info}));
    // Both services get the same event name and the same map, with nothing added or renamed for
    // either.
    EXPECT_EQ(sdk.calls[1].args, sdk.calls[0].args);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AnalyticsManagerTest, StartUpPerPlatform) {
    struct Case {
        HostPlatform platform;
        Ops ops;
        Ops logs;
    };
    const Case cases[] = {
        // Desktop: nothing to start, events still flow.
        {HostPlatform::Desktop,
         {AN + ".Start", AF + ".setIsDebug", AN + ".SetLogEnabled", AF + ".trackRichEvent", AN + ".Event"},
         {}},
        // iOS: no ids are read there, so the second service is not started; the launch is reported.
        {HostPlatform::IOS,
         {AF + ".trackAppLaunch", AN + ".Start", AF + ".setIsDebug", AN + ".SetLogEnabled", AF + ".trackRichEvent",
          AN + ".Event"},
         {kUmParamsMissing}},
    };
    for (const Case& c : cases) {
        Clean();
        // Clean leaves the fake's calls and the captured log alone, so both are emptied here;
        // otherwise the iOS case would also see the desktop calls.
        sdk.calls.clear();
        log.Clear();
        Bridge().SetRunningPlatform(c.platform);
        WithAttribution();
        WithUmeng();
        StartUp();
        // The enum is cast to a number so that a failure message can print which platform it was.
        EXPECT_EQ(sdk.Ops(), c.ops) << static_cast<int>(c.platform);
        EXPECT_EQ(log.Texts(), c.logs) << static_cast<int>(c.platform);
    }
}

TEST_F(AnalyticsManagerTest, AndroidMissingAttributionIdsSkipOnlyTheAttributionStart) {
    // An empty id counts the same as an absent one. In the last case the developer key is present
    // and only the app id is missing.
    const std::pair<const char*, HostStringMap> cases[] = {
        {"empty developer key", {{"AF_APPID", kAppId}, {"AF_DEVENV", ""}, {"UMENG_APPKEY", kUmKey}}},
        {"absent developer key", {{"AF_APPID", kAppId}, {"UMENG_APPKEY", kUmKey}}},
        {"absent app id", {{"AF_DEVENV", kDevKey}, {"UMENG_APPKEY", kUmKey}}},
    };
    for (const auto& [what, config] : cases) {
        Clean();
        sdk.calls.clear();
        log.Clear();
        OnAndroid(config);
        WithAttribution();
        WithUmeng();
        QRLAnalyticsManager::Initialize();
        EXPECT_EQ(log.Texts(), (Ops{kAfParamsMissing})) << what;
        // Not even setAppsFlyerKey may appear, so both attribution ids are checked before the
        // first call. The second service has its own key and still starts.
        EXPECT_EQ(sdk.Ops(), (Ops{UC + ".Init"})) << what;
    }
}

TEST_F(AnalyticsManagerTest, AndroidMissingAppKeySkipsTheSecondService) {
    OnAndroid({{"AF_APPID", kAppId}, {"AF_DEVENV", kDevKey}, {"UMENG_APPKEY", ""}});
    WithAttribution();
    WithUmeng();
    QRLAnalyticsManager::Initialize();
    // The reverse of the test above: an empty app key leaves the attribution start complete and
    // drops UMCommon.Init.
    EXPECT_EQ(sdk.Ops(), (Ops{AF + ".setAppsFlyerKey", AF + ".init", AF + ".setAppID"}));
    EXPECT_EQ(log.Texts(), (Ops{kUmParamsMissing}));
}

TEST_F(AnalyticsManagerTest, FailureInsideAnSdkPassesToTheCaller) {
    HostModule m;
    // This class sits in the global namespace and has one operation, which is enough for the
    // manager to find it and send it an event.
    m.AddClass("", "AppsFlyer")
        .AddOperation("trackRichEvent", {HostType::String, HostType::StringMap},
                      [](const HostArgs&) -> HostValue { throw std::runtime_error("sdk"); });
    Bridge().RegisterModule(std::move(m));
    WithUmeng();
    QRLAnalyticsManager::checkSDKEnv();
    EXPECT_THROW(QRLAnalyticsManager::trackEvent("af_success", {{"levelid", "1"}}), std::runtime_error);
    // The attribution SDK is called first, so its exception leaves the function before the second
    // service gets the event.
    EXPECT_TRUE(sdk.CallsTo(AN, "Event").empty());
}

TEST_F(AnalyticsManagerTest, StopTrackStopsTracking) {
    WithAttribution();
    QRLAnalyticsManager::checkSDKEnv();
    QRLAnalyticsManager::stopTrack();
    // The operation takes a flag, and true is what stops the tracking.
    EXPECT_EQ(sdk.calls, (std::vector<SdkCall>{{AF, "stopTracking", {true}}}));
}

// --- a missing operation ends the call

struct MissingCase {
    // Class and operation, with an optional part after a slash that picks one overload:
    // "AppsFlyer.init/1" removes the one-parameter init and leaves the other.
    const char* omit;
    HostPlatform platform;
    std::function<void()> call;
    std::string message;
    // Operations the same call would go on to if it did not end at the missing one. Empty where
    // the missing operation is the last in its call.
    Ops notReached;  // besides the missing operation itself
};

class MissingOperationTest : public AnalyticsFixture, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingOperationTest, IsLoggedAndEndsTheCall) {
    const MissingCase& c = GetParam();
    // Must come before the With calls below, which ask the fake for its modules.
    sdk.omit.insert(c.omit);
    if (c.platform == HostPlatform::Android)
        OnAndroid(AllIds());
    else
        Bridge().SetRunningPlatform(c.platform);
    WithAttribution();
    WithUmeng();
    QRLAnalyticsManager::checkSDKEnv();
    // Both SDKs must be found although an operation is missing. Otherwise the call could pass over
    // an SDK in silence, and the log check below would fail for the wrong reason.
    ASSERT_TRUE(QRLAnalyticsManager::isAppsFlyerEnable && QRLAnalyticsManager::isUmengEnable);

    c.call();

    ASSERT_EQ(log.lines.size(), 1u) << LogText();
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines[0].text, c.message);
    // Cuts the overload part off: "Analytics.Event/map" becomes "Analytics.Event". Without a
    // slash, find returns npos and substr keeps the whole name.
    const std::string missingOp = std::string(c.omit).substr(0, std::string(c.omit).find('/'));
    for (const std::string& op : sdk.Ops()) {
        // No other overload of the missing operation stands in for it.
        EXPECT_FALSE(op.ends_with("." + missingOp)) << op;
        // The list holds full names, so these are compared whole, unlike the suffix match above.
        for (const std::string& banned : c.notReached) EXPECT_NE(op, banned);
    }
    ExpectNoSecretLogged();
}

namespace {
// Plain functions that fit the call field, one for each manager entry point the cases use.
void Init() { QRLAnalyticsManager::Initialize(); }
void Track() { QRLAnalyticsManager::track(); }
void Debug() { QRLAnalyticsManager::setDebug(true); }
void Event() { QRLAnalyticsManager::trackEvent("af_success", {{"levelid", "3"}}); }
void Purchase() { QRLAnalyticsManager::trackEventPurchase("gem", 2, 3.0, "USD"); }
void Stop() { QRLAnalyticsManager::stopTrack(); }
}  // namespace

// The platform is chosen so that the call reaches the missing operation: the Initialize cases need
// Android, where the ids are read, and trackAppLaunch needs iOS. Messages are compared whole, and
// they differ: those for setIsDebug, SetLogEnabled and trackRichEvent have no " !" at the end.
INSTANTIATE_TEST_SUITE_P(
    Operations, MissingOperationTest,
    ::testing::Values(
        MissingCase{"AppsFlyer.setAppsFlyerKey",
                    HostPlatform::Android,
                    Init,
                    "AppsFlyer.setAppsFlyerKey method not found !",
                    {AF + ".init", AF + ".setAppID", UC + ".Init"}},
        // Only the two-parameter init is left; it must not stand in for the one-parameter one.
        MissingCase{"AppsFlyer.init/1",
                    HostPlatform::Android,
                    Init,
                    "AppsFlyer.init method not found !",
                    {AF + ".setAppID", UC + ".Init"}},
        MissingCase{
            "AppsFlyer.setAppID", HostPlatform::Android, Init, "AppsFlyer.setAppID method not found !", {UC + ".Init"}},
        MissingCase{"UMCommon.Init", HostPlatform::Android, Init, "UMCommon.Init method not found !", {}},
        MissingCase{"AppsFlyer.trackAppLaunch",
                    HostPlatform::IOS,
                    Track,
                    "AppsFlyer.trackAppLaunch method not found !",
                    {AN + ".Start"}},
        MissingCase{"Analytics.Start", HostPlatform::Desktop, Track, "Analytics.Start method not found !", {}},
        MissingCase{"AppsFlyer.setIsDebug",
                    HostPlatform::Desktop,
                    Debug,
                    "AppsFlyer.setIsDebug method not found",
                    {AN + ".SetLogEnabled"}},
        MissingCase{
            "Analytics.SetLogEnabled", HostPlatform::Desktop, Debug, "Analytics.SetLogEnabled method not found", {}},
        MissingCase{"AppsFlyer.trackRichEvent",
                    HostPlatform::Desktop,
                    Event,
                    "AppsFlyer.trackRichEvent method not found",
                    {AN + ".Event"}},
        // Event(string) and Event(string, string) remain; neither is the one wanted.
        MissingCase{"Analytics.Event/map", HostPlatform::Desktop, Event, "Analytics.Event method not found !", {}},
        MissingCase{"AppsFlyer.trackRichEvent",
                    HostPlatform::Desktop,
                    Purchase,
                    "AppsFlyer.trackRichEvent method not found",
                    {GA + ".Buy"}},
        MissingCase{"GA.Buy", HostPlatform::Desktop, Purchase, "GA.Buy method not found !", {}},
        MissingCase{
            "AppsFlyer.stopTracking", HostPlatform::Desktop, Stop, "AppsFlyer.stopTracking method not found !", {}}));

// --- purchases

// A locale whose decimal separator is a comma, for the C++ streams.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Runs under a global locale with a decimal comma, so a price printed through a newly made stream
// would read "0,5" and fail the tests.
class PurchaseTest : public AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        // std::locale::global returns the locale it replaces, which is kept for TearDown. The new
        // facet needs no delete: the locale owns it and frees it with the last locale that uses
        // it.
        m_saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    }
    void TearDown() override {
        // The global locale belongs to the whole process, so leaving the comma in place would
        // change number output in later tests.
        std::locale::global(m_saved);
        AnalyticsFixture::TearDown();
    }

private:
    std::locale m_saved;
};

TEST_F(PurchaseTest, FourUnitsForTwoSendTheUnitPriceToBoth) {
    WithAttribution();
    WithUmeng();
    QRLAnalyticsManager::checkSDKEnv();
    // The price is for the whole purchase: 2.0 for 4 units is 0.5 each. The attribution event
    // carries that as text with the currency but without the amount; Buy takes the amount and the
    // number but no currency.
    QRLAnalyticsManager::trackEventPurchase("gem_pack", 4, 2.0, "EUR");
    ASSERT_EQ(sdk.Ops(), (Ops{AF + ".trackRichEvent", GA + ".Buy"}));
    EXPECT_EQ(sdk.calls[0].args,
              (HostArgs{"af_purchase",
                        HostStringMap{{"af_content_id", "gem_pack"}, {"af_price", "0.5"}, {"af_currency", "EUR"}}}));
    EXPECT_EQ(sdk.calls[1].args, (HostArgs{"gem_pack", 4, 0.5}));
}

TEST_F(PurchaseTest, SecondServiceAloneGetsTheUnitPriceToo) {
    WithUmeng();
    QRLAnalyticsManager::checkSDKEnv();
    QRLAnalyticsManager::trackEventPurchase("gem_pack", 4, 2.0, "EUR");
    // The division does not depend on the attribution SDK being there: Buy again gets 2.0 / 4 =
    // 0.5, not the total.
    EXPECT_EQ(sdk.calls, (std::vector<SdkCall>{{GA, "Buy", {"gem_pack", 4, 0.5}}}));
}

TEST_F(PurchaseTest, PriceTextIsShortDotDecimalWithoutExponent) {
    struct Case {
        int amount;
        double price;
        const char* text;
    };
    // Each row rules out a common way of printing. A stream's default six digits would cut 1.0 / 3
    // to 0.333333 and write 1e-7 with an exponent, and std::to_chars without a format would
    // shorten 100000 to 1e+05. Zero must stay a bare "0".
    const Case cases[] = {
        {4, 2.0, "0.5"},
        {2, 3.0, "1.5"},
        {1, 0.1, "0.1"},
        {1, 100000.0, "100000"},
        {3, 1.0, "0.3333333333333333"},
        {1, 1e-7, "0.0000001"},
        {10, 0.0, "0"},
    };
    WithAttribution();
    QRLAnalyticsManager::checkSDKEnv();
    for (const Case& c : cases) {
        sdk.calls.clear();
        QRLAnalyticsManager::trackEventPurchase("p", c.amount, c.price, "USD");
        ASSERT_EQ(sdk.calls.size(), 1u);
        // The text sits in the map that is the event's second argument; at() throws if the price
        // key is absent, so a missing price cannot pass unnoticed.
        EXPECT_EQ(sdk.calls[0].args[1].AsStringMap().at("af_price"), c.text) << c.amount << " for " << c.price;
    }
}

TEST_F(PurchaseTest, AmountBelowOneIsRefusedAndSendsNothing) {
    WithAttribution();
    WithUmeng();
    QRLAnalyticsManager::checkSDKEnv();
    // Zero would mean a division by zero, and -3 would turn 2.0 into a negative unit price.
    for (int amount : {0, -3}) {
        log.Clear();
        QRLAnalyticsManager::trackEventPurchase("gem", amount, 2.0, "USD");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
        EXPECT_NE(log.lines[0].text.find("amount"), std::string::npos);
    }
    // The calls are not cleared inside the loop, so this covers both amounts and both SDKs.
    EXPECT_TRUE(sdk.calls.empty());
}
