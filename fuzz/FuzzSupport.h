// Shared by the fuzz targets: a quiet log, a scratch folder removed at exit,
// and one way to report a finding (an abort, which libFuzzer and the replay
// runner both catch and keep the input for).
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace fuzz {

// Lines are dropped: printing them would cost more than the input's run.
class QuietLog : public LogSink {
public:
    QuietLog() { Log::AddSink(this); }
    ~QuietLog() override { Log::RemoveSink(this); }
    void Write(LogLevel, std::string_view) override {}
};

inline const std::filesystem::path& Scratch() {
    struct Folder {
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "hopbeat-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data())) path = pattern;
        }
        ~Folder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    };
    static Folder folder;
    return folder.path;
}

[[noreturn]] inline void Finding(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Expect(bool ok, const std::string& what) {
    if (!ok) Finding(what);
}

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
