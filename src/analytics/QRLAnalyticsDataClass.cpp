/*
 * Ties each id's name to its member pointer, so reading and saving walk one table, and derives the
 * host key from that name.
 */
#include "analytics/QRLAnalyticsDataClass.h"

#include <cctype>

const std::array<QRLAnalyticsDataClass::Field, 3>& QRLAnalyticsDataClass::Fields() {
    static const std::array<Field, 3> fields{{
        {"af_appid", &QRLAnalyticsDataClass::af_appid},
        {"af_devenv", &QRLAnalyticsDataClass::af_devenv},
        {"um_appid", &QRLAnalyticsDataClass::um_appid},
    }};
    return fields;
}

std::string QRLAnalyticsDataClass::KeyOf(std::string_view fieldName) {
    std::string key(fieldName == "um_appid" ? std::string_view("umeng_appkey") : fieldName);
    // The unsigned char cast matters because toupper is undefined for negative values.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}
