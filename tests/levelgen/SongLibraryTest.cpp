/*
 * Checks how a folder of songs is listed and how a background job turns one song into a stored
 * level. The tests write songs into a temporary folder, construct a SongLevelJob, wait for it and
 * only then read its error, key and files. Between them they cover reuse of a stored level,
 * changed song bytes, an undecodable file and a format that needs a WAV beside the level.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "levelgen/SongFixtures.h"
#include "levelgen/SongLibrary.h"
#include "platform/Resources.h"
#include "platform/audio/AudioClip.h"
#include "support/TempFolder.h"

namespace {

// Polls for up to 3000 times 10 ms, about 30 s. A job needs no start call; constructing it is
// enough. ASSERT_TRUE only leaves this helper, so after a timeout the calling test still runs on.
void Wait(const SongLevelJob& job) {
    for (int i = 0; i < 3000 && !job.Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(job.Done());
}

TEST(SongLibrary, ListsSongFilesByTitleOnly) {
    TempFolder dir;
    // The contents are not audio, so the listing must go by name alone. It has to accept an
    // upper-case extension and pass over the text file and the dot file.
    for (const char* name : {"b.OGG", "a.wav", "c.flac", "d.mp3", "notes.txt", ".hidden.wav"})
        TempFolder::WriteText(dir / name, "x");
    // A folder with a song's extension must not be listed.
    std::filesystem::create_directories(dir / "folder.wav");
    std::vector<std::string> titles;
    for (const SongEntry& s : SongLibrary(dir.Path()).Scan()) titles.push_back(s.title);
    // The files were created in another order, so this also checks sorting by title.
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(SongLibrary(dir / "missing").Scan().empty());
}

TEST(SongLibrary, AJobMakesTheLevelOnceAndKeepsIt) {
    TempFolder dir;
    DrumSong song{128.0, 0.37, 40.0};
    WriteOgg(dir / "drums.ogg", song.Render(), song.rate);
    SongLibrary library(dir.Path());

    SongLevelJob first(dir / "drums.ogg", library.LevelFolder(), levelgen::Difficulty::Normal);
    Wait(first);
    ASSERT_EQ(first.Error(), "");
    EXPECT_FALSE(first.WasCached());
    EXPECT_TRUE(std::filesystem::is_regular_file(first.LevelFile()));
    EXPECT_EQ(first.LevelFile().filename(),
              SongLibrary::LevelName(first.Key(), levelgen::Difficulty::Normal) + ".json");
    std::string scene = TempFolder::ReadText(first.LevelFile());
    // The scene refers to the song through the Song mount, not by its path on disk.
    EXPECT_NE(scene.find("\"Song/drums.ogg\""), std::string::npos);

    // Same bytes, folder and difficulty, so this job must find the level stored by the first.
    SongLevelJob again(dir / "drums.ogg", library.LevelFolder(), levelgen::Difficulty::Normal);
    Wait(again);
    EXPECT_TRUE(again.WasCached());
    EXPECT_EQ(again.LevelFile(), first.LevelFile());

    // Other bytes, another level.
    WriteWav(dir / "drums.ogg", DrumSong{140.0, 0.2, 40.0}.Render(), 44100);
    // The path has not changed, only the bytes behind it, so a key made from the path alone would
    // fail here.
    SongLevelJob edited(dir / "drums.ogg", library.LevelFolder(), levelgen::Difficulty::Normal);
    Wait(edited);
    EXPECT_NE(edited.Key(), first.Key());
    EXPECT_FALSE(edited.WasCached());
}

TEST(SongLibrary, ABrokenSongIsAnErrorNamingIt) {
    TempFolder dir;
    TempFolder::WriteText(dir / "broken.ogg", "OggS not really");
    SongLevelJob job(dir / "broken.ogg", dir / ".levels", levelgen::Difficulty::Easy);
    Wait(job);
    EXPECT_NE(job.Error().find((dir / "broken.ogg").string()), std::string::npos) << job.Error();
    // The folder did not exist beforehand, and a failed job must not leave one behind.
    EXPECT_FALSE(std::filesystem::exists(dir / ".levels"));
}

}  // namespace

namespace {
// FLAC and MP3 are decoded once beside the level, since the game plays WAV
// and Ogg Vorbis; the level's clip is that WAV, as long as the song.
TEST(SongLibrary, ASongTheGameCannotPlayAsItIsGetsAWavBesideItsLevel) {
    TempFolder dir;
    DrumSong song{128.0, 0.37, 40.0};
    WriteFlac(dir / "drums.flac", song.Render(), song.rate);
    SongLevelJob job(dir / "drums.flac", dir / ".levels", levelgen::Difficulty::Normal);
    Wait(job);
    ASSERT_EQ(job.Error(), "");
    // Named by the key alone, without the difficulty that is part of the level's own name.
    const auto wav = dir / ".levels" / (job.Key() + ".wav");
    ASSERT_TRUE(std::filesystem::is_regular_file(wav));
    EXPECT_NE(TempFolder::ReadText(job.LevelFile()).find("\"SongLevels/" + job.Key() + ".wav\""), std::string::npos);
    auto previous = Resources::ContentRoot();
    // The clip path in the scene resolves only once the level folder is mounted under this name.
    Resources::Mount(SongLevelJob::kLevelClipMount, dir / ".levels");
    auto clip = AudioClip::Load(std::string(SongLevelJob::kLevelClipMount) + "/" + job.Key() + ".wav");
    ASSERT_TRUE(clip);
    // Within 10 ms of the 40 s rendered, so decoding may neither cut nor pad the song noticeably.
    EXPECT_NEAR(clip->length, song.seconds, 0.01);
    Resources::Mount(SongLevelJob::kLevelClipMount, {});
    Resources::SetContentRoot(previous);
}
}  // namespace
