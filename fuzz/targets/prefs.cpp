// The preference file: any bytes open as a store (keeping what is valid, the
// rest aside with one warning naming the file), and what it saves opens again
// with no warning and the same values of the same types.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/PreferenceStore.h"

namespace {
nlohmann::json OnDisk(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    nlohmann::json doc = nlohmann::json::parse(
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, nullptr, false);
    fuzz::Expect(doc.is_object(), "a saved preference file is not a JSON object");
    doc.erase("FuzzCheck");
    return doc;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = fuzz::Scratch() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "prefs.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    {
        CaptureLog log;
        PreferenceStore store(file);
        for (const LogLine& l : log.lines)
            fuzz::Expect(l.text.find(file.string()) != std::string::npos, "a warning without the file: " + l.text);
        store.SetInt("FuzzCheck", 7);
        if (!store.Save()) return 0;  // the broken file could not be kept aside: nothing is written, by design
    }
    const nlohmann::json saved = OnDisk(file);
    CaptureLog log;
    PreferenceStore again(file);
    fuzz::Expect(log.lines.empty(),
                 "a saved file reopened with a warning: " + (log.lines.empty() ? std::string() : log.lines[0].text));
    fuzz::Expect(again.GetInt("FuzzCheck") == 7, "the value just saved did not come back");
    again.SetInt("FuzzCheck", 8);  // writes every value again, as read
    fuzz::Expect(OnDisk(file) == saved, "values changed on the way through a save and a load");
    return 0;
}
