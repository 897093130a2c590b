// The shipped level music: built from content/Music/<level>.json, played by
// the level scenes as Music/<level>.ogg, and the beat the role runs to.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "MusicTestSupport.h"
#include "musicsynth/OggFile.h"
#include "musicsynth/WavFile.h"
#include "platform/Resources.h"
#include "platform/audio/AudioClip.h"
#include "tables/TableTestSupport.h"

using musicsynth::Recipe;
using musicsynth::Sound;

namespace {
const std::filesystem::path kMusic = std::filesystem::path(HOPBEAT_CONTENT_DIR) / "Music";
// The whole mix peaks at the kick's attack, a few milliseconds in.
constexpr double kFullBandWindow = 0.005, kPeakTolerance = 0.005;
// Below 150 Hz only the kick and the bass sound; a cycle there lasts some
// 10 ms, so the kick's energy in that band has risen to half its height only
// a few milliseconds after the attack.
constexpr double kLowBand = 150, kLowBandWindow = 0.01, kOnsetEarliest = -0.002, kOnsetLatest = 0.008;

bool PeaksOnTheBeat(const musictest::BeatHit& h) { return std::abs(h.peak) <= kPeakTolerance; }
bool LowBandRisesOnTheBeat(const musictest::BeatHit& h) { return h.onset >= kOnsetEarliest && h.onset <= kOnsetLatest; }

struct Level {
    nlohmann::json json;
    Recipe recipe;
    Sound sound;
};

// Each level is rendered once for all the tests that look at it.
const Level& Rendered(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Level>> levels;
    auto& level = levels[name];
    if (!level) {
        const std::filesystem::path file = kMusic / (name + ".json");
        auto made = std::make_unique<Level>();
        made->json = nlohmann::json::parse(ReadText(file), nullptr, true, true);
        made->recipe = musicsynth::RecipeParser::Load(file);
        made->sound = musicsynth::Synthesiser::Render(made->recipe);
        level = std::move(made);
    }
    return *level;
}

// The first track is the kick: the beat the role runs to.
Recipe WithKickMoved(Recipe r, double beats, int every) {
    Recipe::Part& part = r.tracks.at(0).parts.at(0);
    part.from = beats;
    part.loop = *part.loop * every;
    return r;
}

class LevelMusic : public ::testing::TestWithParam<const char*> {};
}  // namespace

TEST_P(LevelMusic, LastsItsBarsAtItsTempo) {
    const Level& level = Rendered(GetParam());
    const double bpm = level.json.at("tempo").get<double>();
    const double seconds = level.json.at("bars").get<double>() * 4 * 60 / bpm;
    EXPECT_GE(bpm, 100);
    EXPECT_LE(bpm, 170);
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, 180);
    EXPECT_EQ(level.recipe.beatsPerBar, 4);
    EXPECT_NEAR(level.sound.Seconds(), seconds, 0.5 / level.sound.sampleRate);
    EXPECT_EQ(level.sound.Frames(), static_cast<std::size_t>(std::llround(seconds * level.sound.sampleRate)));
}

TEST_P(LevelMusic, TheLevelScenesClipIsTheRecipeAsBuilt) {
    const Level& level = Rendered(GetParam());
    const std::string clipPath = std::string("Music/") + GetParam() + ".ogg";
    const Bytes built = ReadAll(std::filesystem::path(HOPBEAT_CONTENT_DIR) / clipPath);
    // Written by the build's own run of the tool: the same bytes show that
    // rendering is repeatable and that the build is up to date.
    EXPECT_TRUE(built == musicsynth::OggFile::Encode(level.sound))
        << clipPath << " differs from its recipe rendered now; build the content_music target";

    const std::filesystem::path previous = Resources::ContentRoot();
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    const auto clip = AudioClip::Load(clipPath);
    Resources::SetContentRoot(previous);
    ASSERT_TRUE(clip) << clipPath;
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_NEAR(clip->length, level.recipe.seconds, 1.0 / clip->sampleRate);
}

TEST_P(LevelMusic, AKickLandsOnEveryBeat) {
    const Level& level = Rendered(GetParam());
    const double spb = level.recipe.SecondsPerBeat();
    const std::size_t beats = static_cast<std::size_t>(std::floor(level.recipe.Beats()));
    const auto full = musictest::BeatHits(level.sound, spb, beats, 0, kFullBandWindow);
    const auto low = musictest::BeatHits(level.sound, spb, beats, kLowBand, kLowBandWindow);
    ASSERT_EQ(full.size(), beats);
    for (std::size_t b = 0; b < beats; ++b) {
        EXPECT_TRUE(PeaksOnTheBeat(full[b])) << "beat " << b << ": the mix peaks " << full[b].peak * 1000 << " ms off";
        EXPECT_TRUE(LowBandRisesOnTheBeat(low[b]))
            << "beat " << b << ": the low band rises " << low[b].onset * 1000 << " ms off";
    }
}

TEST_P(LevelMusic, NeverClips) {
    const Level& level = Rendered(GetParam());
    const double ceiling = std::pow(10.0, level.recipe.peakDb / 20);
    float peak = 0;
    for (float s : level.sound.samples) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, ceiling + 1e-6);
    EXPECT_GE(peak, ceiling - 1e-6) << "the mix should be brought up to its peak level";
    // Full scale held for two samples running would be a flattened peak.
    const Bytes wav = musicsynth::WavFile::Encode(level.sound);
    int run = 0, longest = 0;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
        const int v = static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8));
        run = std::abs(v) >= 32767 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_EQ(longest, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelMusic,
                         ::testing::Values("Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7",
                                           "Level8"));

TEST(LevelMusicSet, EachLevelHasItsOwnTempo) {
    std::set<double> tempos;
    for (int n = 1; n <= 8; ++n)
        tempos.insert(musicsynth::RecipeParser::Load(kMusic / ("Level" + std::to_string(n) + ".json")).tempo);
    EXPECT_EQ(tempos.size(), 8u);
    EXPECT_GE(*tempos.begin(), 100);
    EXPECT_LE(*tempos.rbegin(), 170);
}

// The beat check itself: the same mix with its kick 20 ms late, or missing
// from every other beat, must fail it.
TEST(LevelMusicSet, TheBeatCheckCatchesAKickOffTheBeatOrMissing) {
    const Recipe& level = Rendered("Level1").recipe;
    const std::size_t beats = static_cast<std::size_t>(std::floor(level.Beats()));
    const double spb = level.SecondsPerBeat();

    const Sound late = musicsynth::Synthesiser::Render(WithKickMoved(level, 0.02 / spb, 1));
    std::size_t caught = 0;
    for (const auto& h : musictest::BeatHits(late, spb, beats, 0, kFullBandWindow)) caught += !PeaksOnTheBeat(h);
    EXPECT_EQ(caught, beats) << "a kick 20 ms late";

    const Sound sparse = musicsynth::Synthesiser::Render(WithKickMoved(level, 0, 2));
    const auto low = musictest::BeatHits(sparse, spb, beats, kLowBand, kLowBandWindow);
    std::size_t missed = 0;
    for (std::size_t b = 1; b < beats; b += 2) missed += !LowBandRisesOnTheBeat(low[b]);
    EXPECT_EQ(missed, beats / 2) << "a kick on every other beat";
}
