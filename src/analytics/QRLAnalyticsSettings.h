// Names the analytics bridge needs that are not part of its logic, in one place
// so that a host or build with other names changes them here. No secrets live
// here: the ids come from the host configuration at run time.
#pragma once

#include <filesystem>
#include <string>

struct QRLAnalyticsSettings {
    // Channel text given to the second service's "Init".
    std::string umengChannel = "umeng";
    // Full name of the host's configuration utility class (Android).
    std::string hostConfigClass = "com.quoril.sdk.QRLMainCfgUtils";
    // The authoring project's asset folder; empty means the content root.
    std::filesystem::path assetFolder;
    // The plug-in folder inside the asset folder, and its manifest.
    std::string pluginFolder = "QRLAnalyticsSDK/Plugins/Android/qrl_analytics_lib.plugin";
    std::string manifestFile = "AndroidManifest.xml";

    static QRLAnalyticsSettings& Current();
};
