/*
 * Writes the bytes to a temporary beside the target, then renames it over the target; if either
 * step fails, the temporary is removed and the call throws.
 */
#include "musicsynth/ReplaceFile.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace musicsynth {

void ReplaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path temp = path;
    // The process id keeps two processes that write the same target from sharing one temporary.
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a late write error shows in the stream state tested next.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw std::runtime_error(path.string() + ": cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw std::runtime_error(path.string() + ": cannot be written (" + ec.message() + ")");
    }
}

}  // namespace musicsynth
