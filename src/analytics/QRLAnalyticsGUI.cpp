#include "analytics/QRLAnalyticsGUI.h"

#include <exception>
#include <string>

#include "analytics/QRLAnalyticsManager.h"
#include "platform/HostBridgeError.h"
#include "platform/Log.h"

HB_REGISTER_COMPONENT(QRLAnalyticsGUI, Component)

void QRLAnalyticsGUI::Awake() {
    // The bridge lets SDK and host failures through to its caller; here that
    // would take the whole game down, and analytics is never worth that.
    try {
        QRLAnalyticsManager::Initialize();
        QRLAnalyticsManager::track();
        QRLAnalyticsManager::setDebug(true);
        QRLAnalyticsManager::trackEvent("af_starup", {{"count", "1"}});
    } catch (const HostBridgeError& e) {
        Log::Error(std::string("[QuorilSDK QRLAnalyticSDK]: start-up stopped: ") + e.what());
    } catch (const std::exception&) {
        // An SDK's own message may quote the keys it was given, so it is not logged.
        Log::Error("[QuorilSDK QRLAnalyticSDK]: start-up stopped: an SDK call failed");
    }
}
