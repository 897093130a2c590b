#include "analytics/QRLAnalyticsGUI.h"

#include <exception>
#include <string>

#include "analytics/QRLAnalyticsManager.h"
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
    } catch (const std::exception& e) {
        Log::Error(std::string("[QuorilSDK QRLAnalyticSDK]: start-up stopped: ") + e.what());
    }
}
