// Finds the install-attribution SDK ("AppsFlyer") and the second analytics SDK
// ("Umeng" GA, Analytics, UMCommon) among the host bridge's classes, starts them
// and forwards events. An absent SDK is skipped; a missing operation of a
// present SDK is logged and ends the current call. Failures inside an SDK pass
// to the caller. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/HostBridge.h"
#include "platform/Reflection.h"

// A scene component type only so that scenes may carry it; all state and
// operations are static and it does nothing per frame.
class QRLAnalyticsManager : public Component {
    HB_COMPONENT(QRLAnalyticsManager)
public:
    static inline const std::string sdkVersion = "1.1.3";

    static inline bool isAppsFlyerEnable = false;
    static inline bool isUmengEnable = false;
    static inline std::shared_ptr<const HostClass> af_Type;
    static inline std::shared_ptr<const HostClass> umga_Type;
    static inline std::shared_ptr<const HostClass> umanalytics_Type;
    static inline std::shared_ptr<const HostClass> umCommon_Type;

    static void checkSDKEnv();
    static void Initialize();
    static void track();
    static void setDebug(bool isEnabled);
    static void trackEvent(const std::string& eventId, const HostStringMap& eventInfo);
    // `amount` must be at least 1; a smaller one is refused with a warning.
    static void trackEventPurchase(const std::string& productName, int amount, double price,
                                   const std::string& currencyType);
    // Stops the attribution SDK's tracking (its flag: stop = true).
    static void stopTrack();

    // Forgets the found SDKs, so the next call looks again (a reset host bridge).
    static void ForgetSDKs();
};
