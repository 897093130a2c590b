/*
 * Builds levels from analysed drum songs and compares their taps with the beats the songs were
 * rendered from. Further tests cover the effect of difficulty and seed and the refusal of a short
 * song. The last one writes a scene to disk and lets VerifySongLevel judge it, once with the
 * level's own taps and once with a tap removed. Analyse supplies the analysis throughout and
 * throws when there is none, so a failed analysis ends the test with its reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "levelgen/SongFixtures.h"
#include "levelgen/SongLevel.h"
#include "platform/Resources.h"
#include "support/TempFolder.h"

namespace {

using namespace levelgen;

SongAnalysis Analyse(const DrumSong& song) {
    std::string error;
    auto a = AnalyseSamples(song.Render(), song.rate, "drums", error);
    if (!a) throw std::runtime_error(error);
    return *a;
}

// Distance from the nearest true beat or true half beat (the hats sound there).
double OffTrueGrid(const DrumSong& song, double t) {
    // Half a beat in seconds, 0.234 at 128 bpm. A tap at 1.32 with the first beat at 0.37 gives k
    // = 4, a grid time of 1.3075 and a distance of 0.0125.
    double half = 30.0 / song.bpm;
    double k = std::round((t - song.firstBeat) / half);
    return std::abs(t - (song.firstBeat + k * half));
}

TEST(SongLevel, EveryRequiredTapSitsOnTheSongsBeat) {
    for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
        DrumSong song{128.0, 0.37, 60.0};
        SongLevelOptions options;
        options.difficulty = d;
        SongLevel level = GenerateSongLevel(Analyse(song), options);
        SCOPED_TRACE(DifficultyName(d));
        ASSERT_GE(level.tapTimes.size(), 10u);
        // Measured against the rendered song and not the analysis, so errors of the beat tracker
        // count as well.
        for (double t : level.tapTimes) EXPECT_LE(OffTrueGrid(song, t), 0.020) << "tap at " << t;
        EXPECT_LE(level.worstTapOffset, 0.020);
        // The goal stands near the song's end, inside it.
        EXPECT_GT(level.layout.winFrame / 60.0, song.seconds - 8 - 200 / 60.0);
        EXPECT_LT(level.layout.winFrame / 60.0, song.seconds + 200 / 60.0);
    }
}

TEST(SongLevel, HarderMeansMoreTaps) {
    DrumSong song{128.0, 0.37, 60.0};
    // One analysis serves all three difficulties, so that only the option can change the number of
    // taps.
    SongAnalysis a = Analyse(song);
    std::size_t taps[3];
    int i = 0;
    for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
        SongLevelOptions options;
        options.difficulty = d;
        taps[i++] = GenerateSongLevel(a, options).tapTimes.size();
    }
    EXPECT_LT(taps[0], taps[1]);
    EXPECT_LT(taps[1], taps[2]);
}

TEST(SongLevel, SameSeedSameLevelOtherSeedAnother) {
    DrumSong song{140.0, 0.2, 45.0};
    SongAnalysis a = Analyse(song);
    // The first two keep the default options; the default seed must differ from 2 for the last
    // expectation to hold.
    SongLevelOptions one, again, other;
    other.seed = 2;
    auto scene = [&](const SongLevelOptions& o) {
        SongLevel l = GenerateSongLevel(a, o);
        // Scene and replay are joined, so a difference in either makes two levels unequal.
        return WriteScene(l.planned, l.layout).dump() + WriteReplay(l.planned, l.layout).dump();
    };
    EXPECT_EQ(scene(one), scene(again));
    EXPECT_NE(scene(one), scene(other));
}

TEST(SongLevel, RefusesASongTooShortForALevel) {
    DrumSong song{128.0, 0.2, 12.0};
    // Analyse runs inside the checked expression and throws a plain runtime_error, which would not
    // satisfy it. So 12 s has to be long enough to analyse and yet too short for a level.
    EXPECT_THROW(GenerateSongLevel(Analyse(song), {}), LayoutError);
}

}  // namespace

namespace {
// The level as the game plays it: it passes the level check, and its own
// taps win it step by step, while a run that misses one tap does not.
TEST(SongLevel, TheWrittenLevelPassesTheCheckAndItsTapsWinIt) {
    TempFolder dir;
    DrumSong song{128.0, 0.37, 40.0};
    WriteWav(dir / "drums.wav", song.Render(), song.rate);
    // The content root and mounts are shared through static calls and outlast this test, so the
    // root is remembered here and put back at the end.
    auto previous = Resources::ContentRoot();
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    Resources::Mount("Song", dir.Path());
    SongLevelOptions options;
    options.music = "Song/drums.wav";
    SongLevel level = GenerateSongLevel(Analyse(song), options);
    const auto scene = dir / "level.json";
    TempFolder::WriteText(scene, SceneText(WriteScene(level.planned, level.layout)));
    EXPECT_EQ(VerifySongLevel(scene.string(), level), "");

    SongLevel missing = level;
    // Sorting makes index 3 the fourth tap in time. This works on a copy, leaving the level that
    // passed as it was.
    std::sort(missing.layout.tapFrames.begin(), missing.layout.tapFrames.end());
    missing.layout.tapFrames.erase(missing.layout.tapFrames.begin() + 3);
    EXPECT_NE(VerifySongLevel(scene.string(), missing).find("its own taps do not win it"), std::string::npos);
    Resources::Mount("Song", {});
    Resources::SetContentRoot(previous);
}
}  // namespace
