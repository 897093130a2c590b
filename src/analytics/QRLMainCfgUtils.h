// The host application's configuration utility (Android), reached through the
// host bridge. The class handle and the activity used as context are taken on
// first use and kept. A missing utility class is a HostBridgeError for the caller.
#pragma once

#include <optional>
#include <string>

class QRLMainCfgUtils {
public:
    // The text under `key`; absent when the host answers with null.
    static std::optional<std::string> getStringObject(const std::string& key);
    static bool isContainedKey(const std::string& key);

    // Drops the kept handles, for a host bridge that has been reset.
    static void ForgetHandles();
};
