// The analytics ids. `af_devenv` and the app keys are secrets: they go to the
// SDKs and the plug-in manifest only, so this record deliberately has no text
// form and nothing logs its values.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct QRLAnalyticsDataClass {
    std::optional<std::string> af_appid;
    std::optional<std::string> af_devenv;
    std::optional<std::string> um_appid;

    struct Field {
        std::string_view name;
        std::optional<std::string> QRLAnalyticsDataClass::*member;
    };
    // The fields in declaration order.
    static const std::array<Field, 3>& Fields();
    // The host configuration key of a field: its name, except "umeng_appkey"
    // for `um_appid`, upper-cased (AF_APPID, AF_DEVENV, UMENG_APPKEY).
    static std::string KeyOf(std::string_view fieldName);
};
