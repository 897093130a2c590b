// The player's progress and settings by text key, kept in one JSON file per
// user ({"CurrentLevelNum": 3, "MusicVolume": 0.8, "Fullscreen": true, ...}).
// A value is a 32-bit integer, a float, a bool or a string, and keeps its type
// in the file: integers are written as JSON integers, floats always with a
// fraction ("1.0"), so each reads back as what was stored.
//
// When values reach disk: every Set or DeleteKey that changes something
// writes the whole file at once, atomically (AtomicFile), so progress survives
// a crash at any moment. A write that changes nothing is skipped, which keeps
// the cost to the few real changes a level makes. Save() retries a write that
// failed; after a failure the values stay in memory and are written by the
// next successful save.
//
// A broken file (unreadable, bad JSON, not an object, a value that is none of
// the four types, such as null, a list or an integer beyond 32 bits) is reported in one warning naming the file and the
// fault and is renamed aside to "<file>.corrupt-<date>-<time>", so nothing of the player's is destroyed. If the file
// still is an object, its valid entries are kept and only the bad ones dropped; otherwise the store starts empty. A
// file over 1 MiB is kept aside unread. Temporary files of saves cut short are removed at load.
//
// Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

class PreferenceStore {
public:
    // Keeps its values in memory only; nothing reaches disk.
    PreferenceStore();
    // Opens the store kept in `file`. A missing file (and folder) is an empty
    // store; both are created on the first write.
    explicit PreferenceStore(std::filesystem::path file);
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // "$XDG_DATA_HOME/hopbeat/prefs.json", else "$HOME/.local/share/hopbeat/prefs.json"
    // (the home folder of the user's account when HOME is unset). Only
    // absolute folders are taken from the environment, as XDG asks.
    static std::filesystem::path DefaultPath();

    // The store the game uses, set at start-up. Until one is set (and after
    // SetCurrent(nullptr)) this is a process-wide in-memory store, so code under
    // test never touches the player's real file.
    static PreferenceStore& Current();

    // Why `file` cannot hold preferences (a folder, a link to nothing, a device),
    // or empty when it is a regular file, a link to one, or missing. Such a
    // path is refused at load and never renamed or written.
    static std::optional<std::string> PathProblem(const std::filesystem::path& file);
    // Makes `store` current (not owned; it must outlive its use) and returns
    // the one set before, or null.
    static PreferenceStore* SetCurrent(PreferenceStore* store);

    // A value of another type than asked for (a hand-edited file) gives the
    // default, with one warning per key; GetFloat also reads an integer.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    bool GetBool(const std::string& key, bool defaultValue = false) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    // Replaces the key's value, whatever its type was.
    void SetInt(const std::string& key, int value);
    // Non-finite values are refused with a warning: JSON cannot hold them.
    void SetFloat(const std::string& key, float value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);

    // Writes any change not yet on disk. True when disk and memory agree.
    bool Save();

    // The file, or empty for an in-memory store.
    const std::filesystem::path& File() const { return m_file; }

    using Value = std::variant<int, float, bool, std::string>;
    // Sets a value of any of the types, as its own setter does.
    void SetValue(const std::string& key, const Value& value);
    // Every key with its value.
    const std::map<std::string, Value>& Values() const { return m_values; }

private:
    void Set(const std::string& key, Value value);
    // The value if it holds T; otherwise null, warning once when it is there
    // with another type.
    template <class T>
    const T* Find(const std::string& key, const char* wanted) const;
    void Load();
    void KeepAside(const std::string& fault);

    std::filesystem::path m_file;
    std::map<std::string, Value> m_values;
    bool m_dirty = false;
    // Set when a broken file could not be moved aside: overwriting it would
    // destroy the player's data, so this session does not write.
    bool m_writeBlocked = false;
    // Failures already warned about since the last successful write.
    std::set<std::string> m_reportedFailures;
    // Keys already warned about for holding another type than asked for.
    mutable std::set<std::string> m_reportedTypes;
};
