/*
 * Lists songs, starts the job that makes a song's level, and gives the scene name of a level. The
 * list joins the library's scan with files added by hand, and the interface's difficulty is
 * translated into the generator's own type on the way in. A job that ends without error mounts the
 * song and level folders as resources, but only from within Done or Wait, so one of them must see
 * the job finished before the scene is loaded.
 */
#include "levelgen/GameSongLevels.h"

#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {
class SongJob : public ISongLevels::Job {
public:
    // The paths are copied into m_song and m_levels before being moved into m_job. This relies on
    // the declaration order of the members, since m_job declared first would leave the copies to
    // be made from moved-from paths.
    SongJob(fs::path song, fs::path levels, levelgen::Difficulty d)
        : m_song(song), m_levels(levels), m_job(std::move(song), std::move(levels), d) {}
    double Progress() const override { return m_job.Progress(); }
    bool Done() const override {
        if (!m_job.Done()) return false;
        Mount();
        return true;
    }
    void Wait() override {
        m_job.Wait();
        Mount();
    }
    std::string Error() const override { return m_job.Error(); }
    std::string SceneName() const override {
        return std::string(ISongLevels::kScenePrefix) + m_job.LevelFile().stem().string();
    }

private:
    // Only the song being played is reachable, and only once its level exists.
    void Mount() const {
        // A failed job mounts nothing. The flag lets Done be polled repeatedly while mounting just
        // once, and is mutable because Done is const.
        if (m_mounted || !m_job.Error().empty()) return;
        m_mounted = true;
        Resources::Mount("Song", m_song.parent_path());
        Resources::Mount("Scenes/Songs", m_levels);
        Resources::Mount(SongLevelJob::kLevelClipMount, m_levels);
    }
    fs::path m_song, m_levels;
    SongLevelJob m_job;
    mutable bool m_mounted = false;
};
}  // namespace

namespace {
levelgen::Difficulty Made(ISongLevels::Difficulty d) {
    switch (d) {
        case ISongLevels::Difficulty::Easy:
            return levelgen::Difficulty::Easy;
        case ISongLevels::Difficulty::Hard:
            return levelgen::Difficulty::Hard;
        // Normal and any value without a case of its own end up here.
        default:
            return levelgen::Difficulty::Normal;
    }
}
}  // namespace

GameSongLevels::GameSongLevels(fs::path folder) : m_library(std::move(folder)) {}

void GameSongLevels::AddStartSong(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    // Made absolute now, so that a later change of working directory does not alter the path; if
    // that fails, the path is kept as given.
    m_extra.push_back(ec ? file : absolute);
    // The first file added becomes the start song, and later ones do not replace it until it has
    // been taken.
    if (m_startSong.empty()) m_startSong = m_extra.back().string();
}

std::vector<ISongLevels::Song> GameSongLevels::List() {
    std::vector<Song> songs;
    for (const SongEntry& s : m_library.Scan()) songs.push_back({s.file.string(), s.title});
    for (const fs::path& f : m_extra) songs.push_back({f.string(), f.stem().string()});
    return songs;
}

std::unique_ptr<ISongLevels::Job> GameSongLevels::Make(const std::string& file, Difficulty difficulty) {
    return std::make_unique<SongJob>(file, m_library.LevelFolder(), Made(difficulty));
}

std::string GameSongLevels::SceneNameOf(const std::string& file, Difficulty difficulty) {
    std::string error;
    std::string key = SongLibrary::ContentKey(file, error);
    // An empty key means the file could not be keyed; the error text is dropped and the caller
    // sees just an empty name.
    if (key.empty()) return {};
    return std::string(kScenePrefix) + SongLibrary::LevelName(key, Made(difficulty));
}

// The exchange empties the member, so a second call returns an empty string unless another song
// was added in between.
std::string GameSongLevels::TakeStartSong() { return std::exchange(m_startSong, {}); }
