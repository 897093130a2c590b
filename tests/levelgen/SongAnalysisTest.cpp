/*
 * Renders drum patterns whose beats are known by construction, runs the analyser on them and
 * measures how far the found beats lie from the true ones. Compare measures in both directions and
 * hands back BeatErrors, which the parameterised test holds to limits in seconds. The other two
 * tests feed in a song with a quiet second half and sources that must be refused, checking beat
 * energy and error texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "levelgen/SongAnalysis.h"
#include "levelgen/SongFixtures.h"
#include "support/TempFolder.h"

namespace {

// Largest and mean distance of each true beat to the nearest found beat, and
// how many found beats match no true beat.
struct BeatErrors {
    double worst = 0, mean = 0;
    std::size_t unmatched = 0;
};

// A missed beat raises worst and mean, while an invented one shows up only in unmatched. Times are
// not paired one to one, so two found beats close to the same true beat both count as matched.
// With nothing found, worst becomes 1e9.
BeatErrors Compare(const std::vector<double>& truth, const std::vector<double>& found, double period) {
    BeatErrors e;
    for (double t : truth) {
        double best = 1e9;
        for (double f : found) best = std::min(best, std::abs(f - t));
        e.worst = std::max(e.worst, best);
        e.mean += best / static_cast<double>(truth.size());
    }
    for (double f : found) {
        double best = 1e9;
        for (double t : truth) best = std::min(best, std::abs(f - t));
        // At 128 bpm the period is 0.469 s, so a found beat over 0.117 s from its nearest true one
        // is extra. Beats found on the half beats would lie 0.234 s away and be counted.
        if (best > period / 4) ++e.unmatched;
    }
    return e;
}

struct Case {
    const char* name;
    double bpm, firstBeat;
    bool ogg;
};

class SongAnalysisDrums : public ::testing::TestWithParam<Case> {};

TEST_P(SongAnalysisDrums, FindsTempoAndEveryBeat) {
    const Case& c = GetParam();
    DrumSong song{c.bpm, c.firstBeat};
    TempFolder dir;
    auto file = dir / (std::string("drums") + (c.ogg ? ".ogg" : ".wav"));
    c.ogg ? WriteOgg(file, song.Render(), song.rate) : WriteWav(file, song.Render(), song.rate);

    std::string error;
    auto a = AnalyseSong(file, error);
    ASSERT_TRUE(a) << error;
    // Tight enough that a half or double tempo, 64 or 256 for a 128 bpm song, fails.
    EXPECT_NEAR(a->bpm, c.bpm, 0.5);
    EXPECT_NEAR(a->duration, song.seconds, 0.05);
    BeatErrors e = Compare(song.BeatTimes(), a->beats, 60.0 / c.bpm);
    RecordProperty("worst_ms", std::to_string(e.worst * 1000));
    RecordProperty("mean_ms", std::to_string(e.mean * 1000));
    EXPECT_LE(e.worst, 0.020) << "mean " << e.mean;
    EXPECT_LE(e.mean, 0.010);
    EXPECT_EQ(e.unmatched, 0u);
    // The tracker needs a couple of seconds to lock; the beats before that are
    // there all the same.
    ASSERT_FALSE(a->beats.empty());
    EXPECT_NEAR(a->beats.front(), c.firstBeat, 0.020);
    // Energy and accent are read by beat index, so the sizes must agree. These assertions also
    // keep min_element below from being dereferenced on an empty range.
    ASSERT_EQ(a->beatEnergy.size(), a->beats.size());
    ASSERT_EQ(a->beatAccent.size(), a->beats.size());
    EXPECT_GT(*std::min_element(a->beatAccent.begin(), a->beatAccent.end()), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Songs, SongAnalysisDrums,
                         ::testing::Values(Case{"Wav128", 128.0, 0.37, false}, Case{"Wav100", 100.0, 0.05, false},
                                           Case{"Wav165", 165.0, 1.10, false}, Case{"Ogg128", 128.0, 0.37, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SongAnalysis, LoudSectionsHaveMoreEnergy) {
    DrumSong song;
    auto samples = song.Render();
    // The second half at a quarter of the level.
    for (std::size_t i = samples.size() / 2; i < samples.size(); ++i) samples[i] *= 0.25f;
    std::string error;
    auto a = AnalyseSamples(samples, song.rate, "halves", error);
    ASSERT_TRUE(a) << error;
    std::size_t half = a->beats.size() / 2;
    double first = 0, second = 0;
    // Four beats are left out at both ends of each half, keeping the change of level out of the
    // sums. With 64 beats found, they cover beats 4 to 27 and 36 to 59, 24 each.
    for (std::size_t i = 4; i + 4 < half; ++i) first += a->beatEnergy[i];
    for (std::size_t i = half + 4; i + 4 < a->beats.size(); ++i) second += a->beatEnergy[i];
    EXPECT_GT(first, second * 3.0);
}

TEST(SongAnalysis, RefusesWhatCannotCarryALevel) {
    TempFolder dir;
    DrumSong shortSong{128.0, 0.2, 2.0};
    WriteWav(dir / "short.wav", shortSong.Render(), shortSong.rate);
    WriteWav(dir / "noise.wav", WhiteNoise(30.0, 44100, 3), 44100);
    WriteWav(dir / "silence.wav", std::vector<float>(44100 * 30, 0.0f), 44100);
    // Begins with the Ogg page marker, so a look at the first four bytes is not enough to refuse
    // it.
    TempFolder::WriteText(dir / "broken.ogg", "OggS this is not a song");

    struct Refusal {
        const char* file;
        const char* says;
    };
    // missing.wav is deliberately not written above. The message must hold both the path and the
    // reason.
    for (Refusal r : {Refusal{"short.wav", "long"}, Refusal{"noise.wav", "tempo"}, Refusal{"silence.wav", "silent"},
                      Refusal{"broken.ogg", "cannot be decoded"}, Refusal{"missing.wav", "not a readable file"}}) {
        std::string error;
        auto path = dir / r.file;
        EXPECT_FALSE(AnalyseSong(path, error)) << r.file;
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
}

}  // namespace
