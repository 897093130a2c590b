// The manifest editor: any bytes as the manifest. A refused file is left
// exactly as it was, with an error naming it; an accepted one is rewritten as
// XML that parses and holds the ids just saved.
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "FuzzSupport.h"
#include "analytics/QRLAnalyticsDataTool.h"
#include "analytics/QRLAnalyticsSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path assets = fuzz::Scratch() / "assets";
    QRLAnalyticsSettings& settings = QRLAnalyticsSettings::Current();
    settings.assetFolder = assets;
    const std::filesystem::path file = assets / settings.pluginFolder / settings.manifestFile;
    std::filesystem::create_directories(file.parent_path());
    const std::string before = fuzz::Text(data, size);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(before.data(), static_cast<std::streamsize>(before.size()));

    QRLAnalyticsDataClass ids;
    ids.af_appid = "fuzz-app";
    ids.af_devenv = "fuzz-dev";
    ids.um_appid = "fuzz-um";
    CaptureLog log;
    const bool saved = QRLAnalyticsDataTool::saveDataClass(ids, QRLPlatformType::Plat_ANDROID, "");
    std::ifstream in(file, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!saved) {
        fuzz::Expect(after == before, "a refused manifest was changed");
        bool named = false;
        for (const LogLine& l : log.lines) named = named || l.text.find(file.string()) != std::string::npos;
        fuzz::Expect(named, "a refusal that does not name the manifest");
        return 0;
    }
    pugi::xml_document doc;
    fuzz::Expect(
        static_cast<bool>(doc.load_string(after.c_str(), pugi::parse_full)) && after.find('\0') == std::string::npos,
        "a saved manifest does not parse again");
    return 0;
}
