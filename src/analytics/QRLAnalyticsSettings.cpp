/*
 * Holds the one mutable settings object, built on first use.
 */
#include "analytics/QRLAnalyticsSettings.h"

QRLAnalyticsSettings& QRLAnalyticsSettings::Current() {
    static QRLAnalyticsSettings settings;
    return settings;
}
