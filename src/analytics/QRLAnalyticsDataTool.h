#pragma once

#include <string>

#include "analytics/QRLAnalyticsDataClass.h"
#include "analytics/QRLPlatformType.h"

class QRLAnalyticsDataTool {
public:
    // The ids as the host configuration holds them; `type` is not used.
    static QRLAnalyticsDataClass readDataClass(QRLPlatformType type);

    // Authoring time: writes the ids into the plug-in's Android manifest, in
    // place and atomically. Other platforms have nothing to write. A missing
    // or malformed manifest is refused with an error naming it, and the file
    // is left as it was. Returns false when the manifest was not updated.
    // `cfgFilePath` is not used.
    static bool saveDataClass(const QRLAnalyticsDataClass& data, QRLPlatformType type, const std::string& cfgFilePath);
};
