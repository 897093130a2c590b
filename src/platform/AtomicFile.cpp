#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace {
std::string Quoted(const std::filesystem::path& p) {
    std::string out = "\"";
    out += p.string();
    out += '"';
    return out;
}

std::string Failure(const std::string& what, const std::filesystem::path& where, int err) {
    return what + " " + Quoted(where) + ": " + std::strerror(err);
}

// Unique per process and call, so two writers never share a temporary file.
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
    static std::atomic<unsigned> sequence{0};
    std::string name =
        target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1));
    return target.parent_path() / name;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The process's umask, read without changing it (umask() would, for every thread).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

std::optional<std::string> SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failure("cannot open folder", folder, errno);
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the rename has happened regardless.
    if (rc != 0 && err != EINVAL) return Failure("cannot sync folder", folder, err);
    return std::nullopt;
}
}  // namespace

std::optional<std::string> AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes) {
    if (path.filename().empty()) return "no file name in " + Quoted(path);
    std::filesystem::path target = path.parent_path().empty() ? std::filesystem::path(".") / path : path;
    std::error_code ec;
    // A link is written through to the file it names, and stays a link.
    if (std::filesystem::is_symlink(target, ec)) {
        std::filesystem::path resolved = std::filesystem::canonical(target, ec);
        if (ec) return "cannot follow the link " + Quoted(path) + ": " + ec.message();
        target = resolved;
    }
    const std::filesystem::path folder = target.parent_path();

    // The new file keeps the old one's mode and owner: a private file stays private.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = replacing ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());

    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create folder " + Quoted(folder) + ": " + ec.message();

    std::filesystem::path temp;
    int fd = -1;
    // A stale file from an earlier process with the same id is stepped over.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryName(target);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Failure("cannot create a temporary file in", folder, errno);

    std::optional<std::string> error;
    // Owner first: chown may clear set-id bits that the chmod then restores. A
    // file of another owner that we may not give away stays ours.
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(fd, mode) != 0) {
        error = Failure("cannot set the mode of a temporary file in", folder, errno);
    } else if (!WriteAll(fd, bytes)) {
        error = Failure("cannot write a temporary file in", folder, errno);
    } else if (::fsync(fd) != 0) {
        error = Failure("cannot sync a temporary file in", folder, errno);
    }
    if (::close(fd) != 0 && !error) error = Failure("cannot close a temporary file in", folder, errno);
    if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = Failure("cannot replace", target, errno);
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    return SyncFolder(folder);
}
