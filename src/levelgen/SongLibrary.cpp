/*
 * Lists the songs in a folder, names a level after a hash of the song's bytes, and builds that
 * level on a worker thread. A job hashes the song, reuses a level file of that name if there is
 * one, and otherwise runs analysis, generation and the write in turn. The results sit in plain
 * members filled before the atomic done flag is set, so read them only once Done() is true or
 * Wait() has returned.
 */
#include "levelgen/SongLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

fs::path SongLibrary::DefaultFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "hopbeat" / "songs";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "hopbeat" / "songs";
    return fs::path("songs");
}

bool SongLibrary::IsSongFile(const fs::path& file) {
    std::string ext = file.extension().string();
    // The parameter is unsigned char because tolower has no defined result for a negative char,
    // which a non-ASCII extension could give.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".wav" || ext == ".ogg" || ext == ".flac" || ext == ".mp3";
}

std::vector<SongEntry> SongLibrary::Scan() const {
    std::vector<SongEntry> songs;
    std::error_code ec;
    // The error_code forms report failure through ec instead of throwing, so a missing folder
    // skips the loop and gives an empty list.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.filename().string().front() == '.' || !IsSongFile(p) || !it->is_regular_file(ec)) continue;
        songs.push_back({p, p.stem().string()});
    }
    std::sort(songs.begin(), songs.end(), [](const SongEntry& a, const SongEntry& b) { return a.title < b.title; });
    return songs;
}

std::string SongLibrary::ContentKey(const fs::path& song, std::string& error) {
    std::ifstream in(song, std::ios::binary);
    if (!in) {
        error = song.string() + ": cannot be read";
        return {};
    }
    // FNV-1a: a name for the bytes, not a defence against anyone.
    std::uint64_t h = 1469598103934665603ull;
    char buf[1 << 16];
    // A short last read fails, yet its bytes still count: of 100000 bytes the first pass takes
    // 65536 and the second 34464, and the check below then ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            h ^= static_cast<unsigned char>(buf[i]);
            h *= 1099511628211ull;
        }
        if (!in) break;
    }
    // End of file stops the loop too; only bad() tells a read error, which would otherwise leave a
    // key for part of the song.
    if (in.bad()) {
        error = song.string() + ": cannot be read";
        return {};
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string SongLibrary::LevelName(const std::string& key, levelgen::Difficulty d) {
    return key + "-v" + std::to_string(levelgen::kSongLevelVersion) + "-" + levelgen::DifficultyName(d);
}

std::string SongLevelJob::ClipPath(const fs::path& song) { return "Song/" + song.filename().string(); }

SongLevelJob::SongLevelJob(fs::path song, fs::path levelFolder, levelgen::Difficulty difficulty, unsigned seed)
    : m_song(std::move(song)), m_levelFolder(std::move(levelFolder)), m_difficulty(difficulty), m_seed(seed) {
    m_worker = std::thread([this] { Run(); });
}

SongLevelJob::~SongLevelJob() {
    // Waits for the whole run, since destroying a std::thread that is still joinable ends the
    // program.
    if (m_worker.joinable()) m_worker.join();
}

void SongLevelJob::Run() {
    // m_done goes last: a thread that sees it true also sees the error, key and file written
    // before it.
    auto finish = [this](std::string error) {
        m_error = std::move(error);
        m_progress = 1.0;
        m_done = true;
    };
    m_key = SongLibrary::ContentKey(m_song, m_error);
    if (m_key.empty()) return finish(m_error);
    const std::string name = SongLibrary::LevelName(m_key, m_difficulty);
    m_levelFile = m_levelFolder / (name + ".json");
    std::error_code ec;
    if (fs::is_regular_file(m_levelFile, ec)) {
        m_cached = true;
        return finish({});
    }
    SongAnalysisOptions options;
    // Analysis fills the first nine tenths, so a reported 0.5 shows as 0.45; finish() sets the
    // rest.
    options.progress = [this](double f) { m_progress = 0.9 * f; };
    std::string error;
    auto analysis = AnalyseSong(m_song, error, options);
    if (!analysis) return finish(error);
    levelgen::SongLevelOptions level;
    level.difficulty = m_difficulty;
    level.seed = m_seed;
    level.scene = name;
    level.music = ClipPath(m_song);
    if (!PlaysAsItIs(m_song)) {
        // Decoded once beside the level, under the level folder's mount.
        const fs::path wav = m_levelFolder / (m_key + ".wav");
        // The clip is named by key alone, so the difficulties of one song share one decoded file.
        if (!fs::is_regular_file(wav, ec))
            if (std::string why = WriteSongAsWav(m_song, wav); !why.empty()) return finish(why);
        level.music = std::string(kLevelClipMount) + "/" + m_key + ".wav";
    }
    try {
        levelgen::SongLevel made = levelgen::GenerateSongLevel(*analysis, level);
        if (auto why =
                AtomicFile::Write(m_levelFile, levelgen::SceneText(levelgen::WriteScene(made.planned, made.layout))))
            return finish(m_levelFile.string() + ": " + *why);
    } catch (const levelgen::LayoutError& e) {
        return finish(m_song.string() + ": " + e.message);
    }
    finish({});
}
