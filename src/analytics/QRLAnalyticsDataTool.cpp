#include "analytics/QRLAnalyticsDataTool.h"

#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "analytics/QRLAnalyticsSettings.h"
#include "analytics/QRLMainCfgUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {
const char* const kPrefix = "[QuorilSDK QRLAnalyticSDK]: ";

void Refuse(const std::filesystem::path& file, const std::string& why) {
    Log::Error(std::string(kPrefix) + "cannot update \"" + file.string() + "\": " + why);
}

// The first element child of `application` whose android:name is `key`.
// Whitespace, comments and other non-element nodes are stepped over.
pugi::xml_node FindMetaData(pugi::xml_node application, const std::string& key) {
    for (pugi::xml_node child : application.children())
        if (child.type() == pugi::node_element && key == child.attribute("android:name").value()) return child;
    return {};
}
}  // namespace

QRLAnalyticsDataClass QRLAnalyticsDataTool::readDataClass(QRLPlatformType) {
    QRLAnalyticsDataClass data;
    for (const auto& field : QRLAnalyticsDataClass::Fields())
        data.*field.member = QRLMainCfgUtils::getStringObject(QRLAnalyticsDataClass::KeyOf(field.name));
    return data;
}

bool QRLAnalyticsDataTool::saveDataClass(const QRLAnalyticsDataClass& data, QRLPlatformType type, const std::string&) {
    if (type != QRLPlatformType::Plat_ANDROID) return true;

    const QRLAnalyticsSettings& settings = QRLAnalyticsSettings::Current();
    const std::filesystem::path assets = settings.assetFolder.empty() ? Resources::ContentRoot() : settings.assetFolder;
    const std::filesystem::path folder = assets / settings.pluginFolder;
    const std::filesystem::path file = folder / settings.manifestFile;

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Refuse(file, "cannot create its folder: " + ec.message());
        return false;
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        Refuse(file, "the manifest does not exist");
        return false;
    }

    // Everything is kept as written (declaration, comments, whitespace), so
    // the save changes only the values.
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(file.c_str(), pugi::parse_full | pugi::parse_ws_pcdata);
    if (!parsed) {
        Refuse(file,
               std::string("malformed XML at byte ") + std::to_string(parsed.offset) + ": " + parsed.description());
        return false;
    }
    pugi::xml_node application = doc.child("manifest").child("application");
    if (!application) {
        Refuse(file, "it has no manifest/application element");
        return false;
    }

    for (const auto& field : QRLAnalyticsDataClass::Fields()) {
        pugi::xml_node node = FindMetaData(application, QRLAnalyticsDataClass::KeyOf(field.name));
        if (!node) continue;
        // An absent id is stored as empty, as it reads back.
        const std::string value = (data.*field.member).value_or("");
        pugi::xml_attribute attr = node.attribute("android:value");
        if (!attr) attr = node.append_attribute("android:value");
        attr.set_value(value.c_str());
    }

    // Inside the root the original whitespace is kept; outside it the parser
    // keeps none, so each top-level node goes on its own line.
    std::ostringstream out;
    for (pugi::xml_node top : doc.children()) {
        top.print(out, "", pugi::format_raw, pugi::encoding_utf8);
        out << '\n';
    }
    if (auto failed = AtomicFile::Write(file, out.str())) {
        Refuse(file, *failed);
        return false;
    }
    return true;
}
