/*
 * Reads a file in chunks until end of file, closing the descriptor on every return path and
 * leaving the output empty on failure.
 */
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::optional<std::string> WholeFile::Read(const std::filesystem::path& file, std::string& bytes, std::size_t limit) {
    bytes.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot be read: " + std::string(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::string("is a folder, not a file");
    }
    // The reported size only saves reallocations; the loop below decides the real length.
    if (info.st_size > 0 && static_cast<unsigned long long>(info.st_size) <= limit)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            bytes.clear();
            return "cannot be read: " + std::string(std::strerror(err));
        }
        // Tested before appending: with a limit of 10 and 8 bytes held, 2 more pass and 3 fail.
        if (bytes.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            bytes.clear();
            return "is over the " + std::to_string(limit) + "-byte limit";
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::nullopt;
}
