/*
 * Turns slash-separated resource paths into files under the content root or a mounted folder, and
 * reads them whole as bytes or text. A path goes through CheckPath as plain text, then Place picks
 * its folder, and then the file is opened, so a refused path touches no file. The root and the
 * mount table are shared by the whole process and have no lock, so they must be set before other
 * threads load. A failed load returns empty and logs a line, while Exists answers quietly.
 */
#include "platform/Resources.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/Log.h"

namespace {
// Built on first use, so a static initialiser in another file may already call in here.
std::filesystem::path& Root() {
    static std::filesystem::path root = "content";
    return root;
}
std::map<std::string, std::filesystem::path, std::less<>>& Mounts() {
    static std::map<std::string, std::filesystem::path, std::less<>> mounts;
    return mounts;
}

// The file of a checked resource path: in a mount when its first part names one.
std::filesystem::path Place(std::string_view resourcePath, std::string_view suffix) {
    std::string rel(resourcePath);
    rel += suffix;
    // The longest mount name that is a whole leading part of the path.
    const std::filesystem::path* root = nullptr;
    // Starting at 0 with a strict comparison means an empty mount name is not matched. Of "Scenes"
    // (6) and "Scenes/Songs" (12), the path "Scenes/Songs/a" takes the second whichever comes
    // first.
    std::size_t used = 0;
    for (const auto& [name, folder] : Mounts())
        if (name.size() > used && resourcePath.size() > name.size() && resourcePath[name.size()] == '/' &&
            resourcePath.compare(0, name.size(), name) == 0) {
            root = &folder;
            used = name.size();
        }
    // The name and its slash are cut off: with 12 used, "Scenes/Songs/a.json" leaves "a.json"
    // below the mounted folder.
    if (root) return *root / rel.substr(used + 1);
    return Root() / rel;
}
}  // namespace

void Resources::SetContentRoot(const std::filesystem::path& root) { Root() = root; }

void Resources::Mount(const std::string& name, const std::filesystem::path& root) {
    if (root.empty())
        Mounts().erase(name);
    else
        Mounts()[name] = root;
}
const std::filesystem::path& Resources::ContentRoot() { return Root(); }

std::optional<std::string> Resources::CheckPath(std::string_view p) {
    if (p.empty()) return "the path is empty";
    if (p.find('\0') != std::string_view::npos) return "the path holds a NUL character";
    if (p.front() == '/' || p.front() == '\\') return "the path is absolute";
    if (p.find('\\') != std::string_view::npos) return "the path holds a backslash";
    if (p.size() >= 2 && p[1] == ':') return "the path names a drive";
    std::size_t start = 0;
    // The comparison includes the end, so the part after a trailing slash is looked at too. A part
    // is refused only when it is exactly "..", so "a..b" passes.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string_view::npos) end = p.size();
        std::string_view part = p.substr(start, end - start);
        if (part == "..") return "the path climbs out of the content root";
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view resourcePath, std::string_view suffix) {
    if (auto why = CheckPath(resourcePath)) {
        Log::Error("resource path \"" + std::string(resourcePath) + "\" refused: " + *why);
        return std::nullopt;
    }
    return Place(resourcePath, suffix);
}

bool Resources::Exists(std::string_view resourcePath, std::string_view suffix) {
    // Resolve would log the refusal; a mere question about a file should leave no error line.
    if (CheckPath(resourcePath)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(Place(resourcePath, suffix), ec);
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view resourcePath) {
    auto file = Resolve(resourcePath);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        Log::Error("resource \"" + std::string(resourcePath) + "\" cannot be read: " + file->string());
        return std::nullopt;
    }
    // One read of the whole file where its size is known; a stream without
    // one (a pipe) is read to its end.
    std::vector<std::uint8_t> bytes;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size >= 0 && in) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        // The count must be compared before peek, which resets it. A file that grew since it was
        // measured falls through, and the rest is appended below.
        if (in.gcount() == size && in.peek() == std::char_traits<char>::eof()) return bytes;
        in.clear();
    } else {
        in.clear();
        in.seekg(0, std::ios::beg);
    }
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath, std::string_view suffix) {
    auto file = Resolve(resourcePath, suffix);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        Log::Error("resource \"" + std::string(resourcePath) + std::string(suffix) +
                   "\" cannot be read: " + file->string());
        return std::nullopt;
    }
    std::ostringstream ss;
    // An empty file puts nothing in and sets the stream's fail bit, yet str() still gives "", so
    // it counts as read.
    ss << in.rdbuf();
    return ss.str();
}
