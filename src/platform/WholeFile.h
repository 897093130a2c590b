// Reading a whole input file named by the user, with a reason that says what
// the path is when it cannot be read (a folder, a missing file, no access).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace WholeFile {
// Reads `file` into `bytes`. Returns why it failed ("is a folder, not a file",
// "cannot be read: <reason>", "is over the N-byte limit"), or empty on success.
std::optional<std::string> Read(const std::filesystem::path& file, std::string& bytes,
                                std::size_t limit = static_cast<std::size_t>(-1));
}  // namespace WholeFile
