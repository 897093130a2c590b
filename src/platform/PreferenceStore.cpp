/*
 * Keeps typed values in a map that is filled from a JSON file at construction and written back
 * whole when something changes. Load reads the bytes, parses them while noting over-long integers,
 * and sorts each entry into a stored value or a fault; a file with faulty content goes through
 * KeepAside before anything is written under its name. The setters lead to Set, which marks the
 * store dirty and calls Save. The dirty flag stays up until a write succeeds, so a later change or
 * Save tries again, while m_writeBlocked turns writing off for the rest of the store's life.
 */
#include "platform/PreferenceStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/EngineServices.h"
#include "platform/Log.h"

namespace {
using json = nlohmann::json;

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    out += s;
    out += '"';
    return out;
}

// Progress is a few dozen numbers; a file far larger is not ours to read whole.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

// The file's bytes; nullopt with `error` set when it cannot be read or is too
// large, and nullopt with `error` empty when it (or its folder) does not exist.
std::optional<std::string> ReadWhole(const std::filesystem::path& file, std::string& error) {
    error.clear();
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO; it makes no
    // difference for a regular file.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) error = "cannot be read (" + std::string(std::strerror(errno)) + ")";
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        // Checked before the append, so the string never grows past the limit. A file of exactly
        // 1048576 bytes still passes; one more byte is refused.
        if (n > 0 && bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
            error = "is over the 1 MiB limit for a preference file, so it is not read";
            ::close(fd);
            return std::nullopt;
        }
        if (n < 0) {
            // A signal that interrupts the read is no failure; the same read is tried again.
            if (errno == EINTR) continue;
            error = "cannot be read (" + std::string(std::strerror(errno)) + ")";
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// "an array", "a string", "null": for messages that name what was found.
std::string KindOf(const json& value) {
    if (value.is_null()) return "null";
    std::string type = value.type_name();
    return (type[0] == 'a' || type[0] == 'o' ? "an " : "a ") + type;
}

// The stored value of `value`, or why it cannot be one.
std::variant<PreferenceStore::Value, std::string> ValueOf(const json& value, bool integerLiteral) {
    const std::string beyondInt = "is " + value.dump() + ", outside the 32-bit integer range";
    if (value.is_number_integer()) {
        // The parser holds non-negative integers as unsigned, so they are compared as such; read
        // as signed, one above the signed 64-bit maximum could turn negative and slip through.
        // 3000000000 takes the unsigned branch, exceeds 2147483647 and is refused.
        bool inRange = value.is_number_unsigned()
                           ? value.get<std::uint64_t>() <= INT_MAX
                           : value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX;
        if (!inRange) return beyondInt;
        return PreferenceStore::Value(value.get<int>());
    }
    if (value.is_number_float()) {
        // Integers too long for 64 bits arrive here as floating point; a
        // float is known by its written fraction or exponent, since a large
        // float such as 44447444992.0 is integral too.
        if (integerLiteral) return beyondInt;
        const double d = value.get<double>();
        // Tested on the double, before narrowing: 1e39 fits a double but no finite float, so it is
        // reported instead of converted.
        if (std::fabs(d) > std::numeric_limits<float>::max()) return "is " + value.dump() + ", outside the float range";
        return PreferenceStore::Value(static_cast<float>(d));
    }
    if (value.is_boolean()) return PreferenceStore::Value(value.get<bool>());
    // The explicit Value matters here: a bare std::string would select the variant's other
    // alternative, the reason for refusal, and a good string would be reported as a fault.
    if (value.is_string()) return PreferenceStore::Value(value.get<std::string>());
    return "is " + KindOf(value) + ", not a number, bool or string";
}

// Builds the document as json::parse does, and notes the top-level keys whose
// value is written as an integer too long for 64 bits (no fraction, no
// exponent), which the parser can only give as a floating-point number.
class PreferencesSax : public nlohmann::detail::json_sax_dom_parser<json> {
    using Base = nlohmann::detail::json_sax_dom_parser<json>;

public:
    // The true makes the base throw on a parse error, and Load relies on catching that.
    explicit PreferencesSax(json& document) : Base(document, true) {}
    bool start_object(std::size_t n) {
        ++m_depth;
        return Base::start_object(n);
    }
    bool end_object() {
        --m_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t n) {
        ++m_depth;
        return Base::start_array(n);
    }
    bool end_array() {
        --m_depth;
        return Base::end_array();
    }
    bool key(json::string_t& k) {
        // At depth 1 the key belongs to the outermost object. Nested keys must not replace it,
        // since only top-level entries become preferences.
        if (m_depth == 1) m_key = k;
        return Base::key(k);
    }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        // For {"Level": 99999999999999999999} the text has no point or exponent, so "Level" is
        // recorded and ValueOf later reports an integer out of range. 1e20 has an exponent and
        // stays a float.
        if (m_depth == 1 && text.find_first_of(".eE") == std::string::npos) integerLiterals.insert(m_key);
        return Base::number_float(value, text);
    }
    std::set<std::string> integerLiterals;

private:
    int m_depth = 0;
    std::string m_key;
};

// A float as the shortest decimal that reads back as the same float, so 0.1f
// is stored as 0.1 rather than 0.10000000149011612.
json FloatJson(float f) {
    // The shortest form of a float fits well within 32 characters. to_chars writes no terminator,
    // so the string is built from the range up to end. Going back through a double keeps the JSON
    // type floating: 1.0f gives "1" here but is dumped as 1.0, and so loads as a float again.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, f).ptr;
    return json(std::strtod(std::string(text, end).c_str(), nullptr));
}

json ToJson(const std::map<std::string, PreferenceStore::Value>& values) {
    // Starting from an object makes an empty store write {} and not null, which Load would refuse
    // as not an object.
    json out = json::object();
    // Not a structured binding: clang before 16 cannot capture one in a lambda.
    for (const auto& entry : values) {
        const std::string& key = entry.first;
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
                    out[key] = FloatJson(v);
                else
                    out[key] = v;
            },
            entry.second);
    }
    return out;
}

const char* TypeName(const PreferenceStore::Value& value) {
    // Indexed by the variant's alternative, so the order must match that of
    // PreferenceStore::Value: int, float, bool, string. A type added there needs its name here.
    static const char* const kNames[] = {"an integer", "a float", "a bool", "a string"};
    return kNames[value.index()];
}

// Local time to the second, which is too coarse to be unique by itself; FreeAsideName adds a
// number where two names would clash.
std::string Timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Tries the plain name, then the same name with -2, -3 and so on. symlink_status looks at a link
// itself, so even a link to nothing counts as taken and is not replaced by the rename in
// KeepAside.
std::filesystem::path FreeAsideName(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    std::filesystem::path candidate = base;
    for (int n = 2;; ++n) {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
        candidate = base + "-" + std::to_string(n);
    }
}

// Unset, empty and relative values all give nullopt, so DefaultPath moves on to its next choice
// for each of them.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path p(value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

// The strings in entry point into buffer, so the home folder is copied into the returned path
// before the buffer goes away. sysconf may give -1 for no fixed limit, hence the fallback size. A
// failed lookup or a home that is not absolute gives an empty path.
std::filesystem::path AccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// "<file>.tmp-<pid>-<n>" left by a save that was cut short: removed unless
// its writer is still running.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    // If the folder cannot be opened, ec is set and the loop does not run, so a missing folder is
    // no error at load.
    std::filesystem::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const auto dash = rest.find('-');
        // Accepts just digits, one dash, digits. For "prefs.json.tmp-4242-7" the rest is "4242-7"
        // and dash is 4, giving pid 4242. At most 10 digits are let through before the dash,
        // enough for INT_MAX, so stoll cannot overflow.
        if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size() || dash > 10 ||
            rest.find_first_not_of("0123456789-") != std::string::npos || rest.find('-', dash + 1) != std::string::npos)
            continue;
        const long long pid = std::stoll(rest.substr(0, dash));
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it
        // does, under another user. The range test comes first because kill treats 0 and negative
        // numbers as process groups. A temporary with this process's own pid is removed too.
        if (pid > 0 && pid <= INT_MAX && pid != ::getpid() &&
            (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
            continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

// A reference to the pointer itself, so Current reads and SetCurrent replaces the same slot in the
// engine's services.
PreferenceStore*& CurrentSlot() { return Engine::services().prefs; }
}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(std::filesystem::path file) : m_file(std::move(file)) { Load(); }

std::filesystem::path PreferenceStore::DefaultPath() {
    const std::filesystem::path inData = std::filesystem::path("hopbeat") / "prefs.json";
    if (auto xdg = AbsoluteFromEnvironment("XDG_DATA_HOME")) return *xdg / inData;
    std::filesystem::path home;
    if (auto env = AbsoluteFromEnvironment("HOME"))
        home = *env;
    else
        home = AccountHome();
    // With no home at all the file lands under the working folder.
    return home / ".local" / "share" / inData;
}

PreferenceStore& PreferenceStore::Current() {
    static PreferenceStore inMemory;
    PreferenceStore* current = CurrentSlot();
    return current ? *current : inMemory;
}

PreferenceStore* PreferenceStore::SetCurrent(PreferenceStore* store) {
    PreferenceStore* before = CurrentSlot();
    CurrentSlot() = store;
    return before;
}

// The pointer leads into m_values and is good only until that key is changed or deleted; the
// getters copy from it at once. Inserting into m_reportedTypes limits the warning to one per key,
// until Set stores a new value and clears the mark.
template <class T>
const T* PreferenceStore::Find(const std::string& key, const char* wanted) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return nullptr;
    if (const T* v = std::get_if<T>(&it->second)) return v;
    if (m_reportedTypes.insert(key).second)
        Log::Warning("Preference " + Quoted(key) + (m_file.empty() ? "" : " in " + Quoted(m_file.string())) +
                     " holds " + TypeName(it->second) + ", not " + wanted + "; the default is used");
    return nullptr;
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    const int* v = Find<int>(key, "an integer");
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = m_values.find(key);
    // Integers are taken before Find<float>, which would warn about the type and give the default.
    // A hand-written 1 reads as 1.0f; beyond 16777216 an integer may be rounded to the nearest
    // float.
    if (it != m_values.end())
        if (const int* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    const float* v = Find<float>(key, "a float");
    return v ? *v : defaultValue;
}

bool PreferenceStore::GetBool(const std::string& key, bool defaultValue) const {
    const bool* v = Find<bool>(key, "a bool");
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const std::string* v = Find<std::string>(key, "a string");
    return v ? *v : defaultValue;
}

void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }

void PreferenceStore::SetFloat(const std::string& key, float value) {
    // The JSON library dumps infinity and NaN as null, and Load would then count the entry as a
    // bad value.
    if (!std::isfinite(value)) {
        Log::Warning("Preference " + Quoted(key) + " was not changed: " + std::to_string(value) + " cannot be stored");
        return;
    }
    Set(key, value);
}

void PreferenceStore::SetBool(const std::string& key, bool value) { Set(key, value); }

void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::Set(const std::string& key, Value value) {
    auto [it, added] = m_values.try_emplace(key, value);
    if (!added) {
        // Equality covers the type as well, so 1 replaced by 1.0f is a change. An equal value
        // still goes on to Save while the store is dirty, which retries an earlier write that
        // failed.
        if (it->second == value && !m_dirty) return;
        it->second = std::move(value);
    }
    m_reportedTypes.erase(key);
    m_dirty = true;
    Save();
}

bool PreferenceStore::HasKey(const std::string& key) const { return m_values.count(key) > 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
    // As in Set, deleting a key that is not there does nothing on a clean store but retries the
    // write on a dirty one.
    if (m_values.erase(key) == 0 && !m_dirty) return;
    m_dirty = true;
    Save();
}

bool PreferenceStore::Save() {
    // The order of these tests decides the result: an in-memory store has nothing to write and
    // always succeeds, a clean store agrees with its file, and only a blocked store with unsaved
    // changes returns false here.
    if (m_file.empty()) m_dirty = false;
    if (!m_dirty) return true;
    if (m_writeBlocked) return false;
    // Keys are meant to be UTF-8; a stray byte is replaced rather than thrown over.
    std::string bytes = ToJson(m_values).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    if (auto error = AtomicFile::Write(m_file, bytes)) {
        // Each distinct error is warned about once, so a full disk does not bring a warning at
        // every Set. A successful write clears the list, and a later failure is reported afresh.
        if (m_reportedFailures.insert(*error).second)
            Log::Warning("Could not save preferences to " + Quoted(m_file.string()) + ": " + *error +
                         "; the values are kept in memory");
        return false;
    }
    m_reportedFailures.clear();
    m_dirty = false;
    return true;
}

std::optional<std::string> PreferenceStore::PathProblem(const std::filesystem::path& file) {
    struct stat link {};
    if (::lstat(file.c_str(), &link) != 0) return std::nullopt;  // missing: created on the first write
    struct stat target {};
    // lstat saw the entry itself and stat follows it, so a failure here on a link means that its
    // target cannot be reached.
    if (::stat(file.c_str(), &target) != 0)
        return S_ISLNK(link.st_mode) ? std::optional<std::string>("is a link to nothing") : std::nullopt;
    if (S_ISDIR(target.st_mode)) return "is a folder";
    if (!S_ISREG(target.st_mode)) return "is not a regular file";
    return std::nullopt;
}

void PreferenceStore::Load() {
    if (auto problem = PathProblem(m_file)) {
        // Blocked before returning, because a later Set would otherwise write to a path that was
        // refused.
        m_writeBlocked = true;
        Log::Warning("Preferences file " + Quoted(m_file.string()) + " " + *problem +
                     "; it is left as it is and this session keeps its values in memory without saving");
        return;
    }
    std::error_code ec;
    const bool link = std::filesystem::is_symlink(m_file, ec);
    // For a link, the search runs under the target's name in the target's folder.
    RemoveStaleTemporaries(link ? std::filesystem::canonical(m_file, ec) : m_file);
    std::string readError;
    std::optional<std::string> text = ReadWhole(m_file, readError);
    if (!text) {
        // An empty error means there is no file: the store starts empty, nothing needs moving, and
        // the first Set creates it.
        if (!readError.empty()) KeepAside(readError);
        return;
    }
    json document;
    std::set<std::string> integerLiterals;
    try {
        PreferencesSax sax(document);
        json::sax_parse(*text, &sax);
        // Moved out because sax ends with the try block, while the loop over the entries still
        // needs the set.
        integerLiterals = std::move(sax.integerLiterals);
    } catch (const json::exception& e) {
        // A number too large for a double comes as out_of_range, not parse_error.
        // what() starts with a bracketed exception id that tells a player nothing.
        std::string what = e.what();
        auto close = what.find("] ");
        KeepAside("is not valid JSON (" + (close == std::string::npos ? what : what.substr(close + 2)) + ")");
        return;
    }
    if (!document.is_object()) {
        KeepAside("holds " + KindOf(document) + ", not an object");
        return;
    }
    std::vector<std::string> faults;
    for (auto& [key, value] : document.items()) {
        auto stored = ValueOf(value, integerLiterals.count(key) > 0);
        if (auto* v = std::get_if<Value>(&stored))
            m_values[key] = std::move(*v);
        else
            faults.push_back(Quoted(key) + " " + std::get<std::string>(stored));
    }
    if (faults.empty()) return;
    constexpr std::size_t kListed = 5;
    std::string list;
    // Seven faults list the first five and then "; and 2 more", which keeps the warning readable.
    for (std::size_t i = 0; i < faults.size() && i < kListed; ++i) list += (i ? "; " : "") + faults[i];
    if (faults.size() > kListed) list += "; and " + std::to_string(faults.size() - kListed) + " more";
    // Must come before the Save below, which would otherwise overwrite the broken file with only
    // its valid entries. If the move fails, m_writeBlocked is set and that Save leaves the file
    // alone.
    KeepAside("has bad values: " + list);
    // The kept values are no longer on disk under the file's own name.
    if (!m_values.empty()) {
        m_dirty = true;
        Save();
    }
}

void PreferenceStore::KeepAside(const std::string& fault) {
    const std::string head = "Preferences file " + Quoted(m_file.string()) + " " + fault;
    // Load calls this either before any entry is stored, giving 0 and "starting from defaults", or
    // after the loop, when the map holds just the valid entries.
    const std::size_t kept = m_values.size();
    const std::string start = kept == 0   ? "starting from defaults"
                              : kept == 1 ? "keeping its 1 valid value"
                                          : "keeping its " + std::to_string(kept) + " valid values";
    std::filesystem::path aside = FreeAsideName(m_file);
    std::error_code ec;
    std::filesystem::rename(m_file, aside, ec);
    if (ec) {
        m_writeBlocked = true;
        Log::Warning(head + "; it could not be kept aside (" + ec.message() + "), so it is left untouched and " +
                     start + " without saving");
        return;
    }
    Log::Warning(head + "; kept it aside as " + Quoted(aside.string()) + "; " + start);
}

// Goes through the public setters and not straight to Set, so a float gets SetFloat's check for
// non-finite values.
void PreferenceStore::SetValue(const std::string& key, const Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>)
                SetInt(key, v);
            else if constexpr (std::is_same_v<T, float>)
                SetFloat(key, v);
            else if constexpr (std::is_same_v<T, bool>)
                SetBool(key, v);
            else
                SetString(key, v);
        },
        value);
}
