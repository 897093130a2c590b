// The player's own songs: the folder they live in, the levels made from them
// (kept under the folder's ".levels/", named by the song's bytes and the
// generator's version, so an edited song or a newer generator makes a new
// level), and making a level off the main thread with its progress.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "levelgen/SongLevel.h"

struct SongEntry {
    std::filesystem::path file;
    std::string title;  // the file name without its extension
};

class SongLibrary {
public:
    // $XDG_DATA_HOME/hopbeat/songs, or ~/.local/share/hopbeat/songs.
    static std::filesystem::path DefaultFolder();
    static bool IsSongFile(const std::filesystem::path& file);

    explicit SongLibrary(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    const std::filesystem::path& Folder() const { return m_folder; }
    std::filesystem::path LevelFolder() const { return m_folder / ".levels"; }

    // The songs in the folder, by title; a missing folder has none.
    std::vector<SongEntry> Scan() const;

    // A name for the song's bytes (hex of a 64-bit hash), or empty with `error`.
    static std::string ContentKey(const std::filesystem::path& song, std::string& error);
    // The level's scene name for a song key and difficulty ("<key>-v1-normal").
    static std::string LevelName(const std::string& key, levelgen::Difficulty d);

private:
    std::filesystem::path m_folder;
};

// Makes (or finds already made) the level of one song on a worker thread.
// Poll Progress()/Done() from the game loop; when done, either Error() says
// why nothing can be played, or LevelFile() names the scene to load.
class SongLevelJob {
public:
    SongLevelJob(std::filesystem::path song, std::filesystem::path levelFolder, levelgen::Difficulty difficulty,
                 unsigned seed = 1);
    ~SongLevelJob();
    SongLevelJob(const SongLevelJob&) = delete;
    SongLevelJob& operator=(const SongLevelJob&) = delete;

    double Progress() const { return m_progress.load(); }
    bool Done() const { return m_done.load(); }
    void Wait() {
        if (m_worker.joinable()) m_worker.join();
    }
    // Once done:
    const std::string& Error() const { return m_error; }
    const std::filesystem::path& LevelFile() const { return m_levelFile; }
    const std::string& Key() const { return m_key; }
    bool WasCached() const { return m_cached; }

    // The clip path a level of this song's scene names: the song is mounted
    // as "Song/" while its level plays. A song the game cannot play as it is
    // is decoded to "<kLevelClipMount>/<key>.wav" beside its level instead.
    static std::string ClipPath(const std::filesystem::path& song);
    static constexpr const char* kLevelClipMount = "SongLevels";

private:
    void Run();

    std::filesystem::path m_song, m_levelFolder;
    levelgen::Difficulty m_difficulty;
    unsigned m_seed;
    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_done{false};
    std::string m_error, m_key;
    std::filesystem::path m_levelFile;
    bool m_cached = false;
    std::thread m_worker;
};
