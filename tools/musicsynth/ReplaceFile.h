// A clip file replaced whole through a temporary beside it, so a refused or
// interrupted render never leaves half a clip. (The tool links no engine, so
// it has this small writer of its own.)
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace musicsynth {
// Throws std::runtime_error naming `path` when it cannot be written.
void ReplaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
}  // namespace musicsynth
