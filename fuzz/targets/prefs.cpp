// The preference file: any bytes open as a store (keeping what is valid, the
// rest aside with one warning naming the file), and what it saves opens again
// with the same values and no warning.
#include <fstream>

#include "FuzzSupport.h"
#include "platform/PreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = fuzz::Scratch() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "prefs.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::map<std::string, int> seen;
    {
        CaptureLog log;
        PreferenceStore store(file);
        for (const LogLine& l : log.lines)
            fuzz::Expect(l.text.find(file.string()) != std::string::npos, "a warning without the file: " + l.text);
        store.SetInt("FuzzCheck", 7);
        if (!store.Save()) return 0;  // kept aside failed: nothing is written, by design
        for (const char* key : {"CurrentLevelNum", "CurrentLevelID", "IsFirst", "FuzzCheck"})
            if (store.HasKey(key)) seen[key] = store.GetInt(key);
    }
    CaptureLog log;
    PreferenceStore again(file);
    fuzz::Expect(log.lines.empty(),
                 "a saved file reopened with a warning: " + (log.lines.empty() ? std::string() : log.lines[0].text));
    for (const auto& [key, value] : seen)
        fuzz::Expect(again.HasKey(key) && again.GetInt(key) == value, "a saved value came back changed: " + key);
    return 0;
}
