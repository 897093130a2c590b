// Whole-file replacement that a crash or power loss cannot leave half done.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class AtomicFile {
public:
    // Replaces `path` with `bytes`: the bytes go to a temporary file in the same
    // folder, which is synced and renamed over `path`, and the folder is synced.
    // At every moment `path` holds either its old or its new content, complete.
    // Missing folders are created. Returns why it failed, or empty on success;
    // the text names the step and the folder or file, never the temporary name,
    // so one cause always gives the same text.
    static std::optional<std::string> Write(const std::filesystem::path& path, std::string_view bytes);
};
