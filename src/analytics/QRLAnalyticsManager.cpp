/*
 * Forwards the game's analytics calls to the SDK classes that the host bridge lists. checkSDKEnv
 * keeps the class handles in static members and sets one flag per SDK; the other calls test those
 * flags, then look up an operation by name and arguments before invoking it. Initialize or
 * setDebug has to run first, because the tracking calls do not search for SDKs themselves. Where
 * both SDKs are called AppsFlyer goes first, and an operation missing there returns before Umeng
 * is reached.
 */
#include "analytics/QRLAnalyticsManager.h"

#include <array>
#include <charconv>
#include <system_error>

#include "analytics/QRLAnalyticsDataTool.h"
#include "analytics/QRLAnalyticsSettings.h"
#include "platform/Log.h"

namespace {
const char* const kPrefix = "[QuorilSDK QRLAnalyticSDK]: ";

bool Empty(const std::optional<std::string>& v) { return !v || v->empty(); }

// Runs the operation of `cls` that takes `args`; logs `missing` and answers
// false when there is none.
bool CallOrReport(const HostClass& cls, const char* opName, const HostArgs& args, const char* missing) {
    const HostOperation* op = cls.FindOperation(opName, args);
    if (!op) {
        Log::Error(missing);
        return false;
    }
    HostBridge::Invoke(*op, args);
    return true;
}

// Shortest text that reads back as the same number, '.' as separator and no
// exponent, whatever the process locale.
std::string DecimalText(double value) {
    // Room for the longest fixed forms: the largest double has 309 digits, and 5e-324 takes 326
    // characters.
    std::array<char, 512> buf{};
    auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    // Only a number too long for the buffer (beyond 1e500) falls back to the exponent form.
    if (result.ec != std::errc()) result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), result.ptr);
}
}  // namespace

HB_REGISTER_COMPONENT(QRLAnalyticsManager, Component)

void QRLAnalyticsManager::checkSDKEnv() {
    for (const auto& cls : HostBridge::Instance().Classes()) {
        // Only an empty handle is filled, so the first matching class wins and a repeated scan
        // keeps what it found.
        if (cls->name == "AppsFlyer" && !af_Type) {
            af_Type = cls;
            isAppsFlyerEnable = true;
        }
        if (cls->nameSpace == "Umeng") {
            if (cls->name == "GA" && !umga_Type) umga_Type = cls;
            if (cls->name == "Analytics" && !umanalytics_Type) umanalytics_Type = cls;
            if (cls->name == "UMCommon" && !umCommon_Type) umCommon_Type = cls;
            // The flag needs all three classes, which lets callers dereference any Umeng handle
            // after testing it alone. With just GA and Analytics present, Umeng stays disabled.
            if (umga_Type && umanalytics_Type && umCommon_Type) isUmengEnable = true;
        }
        if (isAppsFlyerEnable && isUmengEnable) break;
    }
}

void QRLAnalyticsManager::Initialize() {
    // Scans only while neither SDK is enabled; once one is found, the other is not looked for
    // again until ForgetSDKs.
    if (!isAppsFlyerEnable && !isUmengEnable) checkSDKEnv();

    const HostPlatform platform = HostBridge::Instance().RunningPlatform();
    QRLAnalyticsDataClass data;
    if (platform == HostPlatform::Android) {
        data = QRLAnalyticsDataTool::readDataClass(QRLPlatformType::Plat_ANDROID);
        // Missing AppsFlyer ids only warn, and control still goes on to the Umeng part below.
        if (Empty(data.af_appid) || Empty(data.af_devenv)) {
            Log::Warning(std::string(kPrefix) + "Can't found AppsFlyer params. Not initialize.");
        } else if (isAppsFlyerEnable) {
            // The same one-element list serves setAppsFlyerKey and init; the app id follows
            // separately through setAppID.
            const HostArgs key{*data.af_devenv};
            if (!CallOrReport(*af_Type, "setAppsFlyerKey", key, "AppsFlyer.setAppsFlyerKey method not found !")) return;
            // The predicate pins the overload with exactly one parameter, so an init taking more
            // is never chosen.
            const HostOperation* init = af_Type->FindOperation(
                "init", [&](const HostOperation& op) { return op.parameters.size() == 1 && op.Accepts(key); });
            if (!init) {
                Log::Error("AppsFlyer.init method not found !");
                return;
            }
            HostBridge::Invoke(*init, key);
            if (!CallOrReport(*af_Type, "setAppID", {*data.af_appid}, "AppsFlyer.setAppID method not found !")) return;
        }
    }
    if (platform != HostPlatform::Android && platform != HostPlatform::IOS) return;

    if (Empty(data.um_appid)) {
        Log::Warning(std::string(kPrefix) + "Can't found UMCommon params. Not initialize.");
        return;
    }
    if (isUmengEnable) {
        CallOrReport(*umCommon_Type, "Init", {*data.um_appid, QRLAnalyticsSettings::Current().umengChannel, 0, nullptr},
                     "UMCommon.Init method not found !");
    }
}

void QRLAnalyticsManager::track() {
    // The explicit launch call is made on iOS only; Umeng's Start does not depend on the platform.
    if (HostBridge::Instance().RunningPlatform() == HostPlatform::IOS && isAppsFlyerEnable) {
        if (!CallOrReport(*af_Type, "trackAppLaunch", {}, "AppsFlyer.trackAppLaunch method not found !")) return;
    }
    if (isUmengEnable) CallOrReport(*umanalytics_Type, "Start", {}, "Analytics.Start method not found !");
}

void QRLAnalyticsManager::setDebug(bool isEnabled) {
    if (!isAppsFlyerEnable && !isUmengEnable) checkSDKEnv();
    if (isAppsFlyerEnable) {
        if (!CallOrReport(*af_Type, "setIsDebug", {isEnabled}, "AppsFlyer.setIsDebug method not found")) return;
    }
    if (isUmengEnable)
        CallOrReport(*umanalytics_Type, "SetLogEnabled", {isEnabled}, "Analytics.SetLogEnabled method not found");
}

void QRLAnalyticsManager::trackEvent(const std::string& eventId, const HostStringMap& eventInfo) {
    const HostArgs args{eventId, eventInfo};
    if (isAppsFlyerEnable) {
        if (!CallOrReport(*af_Type, "trackRichEvent", args, "AppsFlyer.trackRichEvent method not found")) return;
    }
    if (isUmengEnable) {
        // Requires the second parameter to be a string map, so that no other two-parameter Event
        // overload receives the event details.
        const HostOperation* event = umanalytics_Type->FindOperation("Event", [&](const HostOperation& op) {
            return op.parameters.size() == 2 && op.parameters[1] == HostType::StringMap && op.Accepts(args);
        });
        if (!event) {
            Log::Error("Analytics.Event method not found !");
            return;
        }
        HostBridge::Invoke(*event, args);
    }
}

void QRLAnalyticsManager::trackEventPurchase(const std::string& productName, int amount, double price,
                                             const std::string& currencyType) {
    // Rejecting amounts below 1 also keeps the division below from dividing by zero.
    if (amount < 1) {
        Log::Warning(std::string(kPrefix) + "trackEventPurchase: amount must be at least 1, got " +
                     std::to_string(amount) + ". Not sent.");
        return;
    }
    // Both SDKs get the price of one item: a price of 10 for 4 items gives 2.5, sent to AppsFlyer
    // as the text "2.5" and to Umeng as a number beside the amount.
    const double unitPrice = price / amount;
    if (isAppsFlyerEnable) {
        const HostStringMap info{
            {"af_content_id", productName}, {"af_price", DecimalText(unitPrice)}, {"af_currency", currencyType}};
        if (!CallOrReport(*af_Type, "trackRichEvent", {"af_purchase", info},
                          "AppsFlyer.trackRichEvent method not found"))
            return;
    }
    if (isUmengEnable) CallOrReport(*umga_Type, "Buy", {productName, amount, unitPrice}, "GA.Buy method not found !");
}

void QRLAnalyticsManager::stopTrack() {
    if (isAppsFlyerEnable) CallOrReport(*af_Type, "stopTracking", {true}, "AppsFlyer.stopTracking method not found !");
}

// The handles must be cleared along with the flags, since checkSDKEnv would otherwise keep the old
// classes.
void QRLAnalyticsManager::ForgetSDKs() {
    isAppsFlyerEnable = false;
    isUmengEnable = false;
    af_Type.reset();
    umga_Type.reset();
    umanalytics_Type.reset();
    umCommon_Type.reset();
}
