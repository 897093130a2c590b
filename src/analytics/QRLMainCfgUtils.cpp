/*
 * Reads host configuration values by calling static operations on a utility class. Each query goes
 * through Call, which gets the shared handles from Acquire, picks the operation by name and
 * arguments, and converts the answer.
 */
#include "analytics/QRLMainCfgUtils.h"

#include <memory>

#include "analytics/QRLAnalyticsSettings.h"
#include "platform/HostBridge.h"

namespace {
struct Handles {
    std::shared_ptr<const HostClass> utility;
    HostValue context;
};

Handles& Kept() {
    static Handles handles;
    return handles;
}

const Handles& Acquire() {
    Handles& h = Kept();
    if (!h.utility) {
        HostBridge& bridge = HostBridge::Instance();
        const std::string& name = QRLAnalyticsSettings::Current().hostConfigClass;
        auto utility = bridge.FindClass(name);
        // Throwing before anything is stored leaves the handles empty, so the next call searches
        // again.
        if (!utility) throw HostBridgeError("host class " + name + " not found");
        h.utility = std::move(utility);
        h.context = bridge.CurrentActivity();
    }
    return h;
}

HostValue Call(const char* opName, const std::string& key) {
    const Handles& h = Acquire();
    // The activity comes first and the key second, matching the signature named in the error
    // below.
    HostArgs args{h.context, key};
    const HostOperation* op = h.utility->FindOperation(opName, args);
    if (!op)
        throw HostBridgeError("host class " + h.utility->FullName() + " has no static " + opName +
                              "(activity, string)");
    return HostBridge::Invoke(*op, args);
}
}  // namespace

std::optional<std::string> QRLMainCfgUtils::getStringObject(const std::string& key) {
    return Call("getStringObject", key).AsOptionalString();
}

bool QRLMainCfgUtils::isContainedKey(const std::string& key) { return Call("isContainedKey", key).AsBool(); }

// Replaces class and activity together, so the next query fetches both anew.
void QRLMainCfgUtils::ForgetHandles() { Kept() = Handles{}; }
