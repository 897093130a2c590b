/*
 * Renders small recipes and measures the sound instead of comparing it with stored samples. The
 * tests build the recipe as JSON, adjust single fields, render it with RenderOf, and then read off
 * pitch, loudness over a time window, or exact sample positions. Because the final mix is scaled
 * to a set peak, absolute levels say little about one track; where a level matters, the tests
 * compare two channels or two moments of the same render. Beats last 0.5 s unless a test changes
 * the tempo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "MusicTestSupport.h"

using musictest::FrameAt;
using musictest::OneTrack;
using musictest::RenderOf;
using musictest::Rms;
using nlohmann::json;

namespace {
// Full level from the first sample of a note to its last, with no tail. The pitch and loudness
// windows below then measure the oscillator or effect under test and not the shape of the
// envelope.
const json kHeld = {{"attack", 0}, {"decay", 0}, {"sustain", 1}, {"release", 0}};

json Instrument(const char* wave, json extra = json::object()) {
    json i = {{"wave", wave}, {"envelope", kHeld}};
    // A case that gives {} for its extra fields ends up with a JSON null, which update() would
    // reject with an exception. The update replaces whole top-level values, so an "envelope" in
    // extra drops every field of kHeld instead of merging with it.
    if (extra.is_object()) i.update(extra);
    return i;
}

// Two tracks hard left and hard right: whatever the final scaling, the
// channels compare the two instruments directly.
json LeftAndRight(const json& left, const json& right, const json& notes, double seconds = 1) {
    // Stereo is required here, since the comparison relies on each instrument having a channel to
    // itself.
    json j = OneTrack(left, notes, seconds, "stereo");
    j["tracks"][0]["pan"] = -1;
    j["tracks"].push_back({{"name", "right"}, {"instrument", right}, {"pan", 1}, {"parts", {{{"notes", notes}}}}});
    return j;
}
}  // namespace

TEST(Synthesiser, PlaysEachWaveAtItsNotesPitch) {
    // Octave and tune shift the note before it is played: A4 with octave -1 is 220 Hz, and with
    // tune 7 it is 440 * 2^(7 / 12) = 659.2551 Hz, the same as E5.
    const struct {
        const char* wave;
        json note;
        json extra;
        double hz;
    } cases[] = {
        {"sine", "A4", {}, 440},
        {"saw", "A3", {}, 220},
        {"square", "E5", {}, 659.2551},
        {"square", "C3", {{"pulseWidth", 0.2}}, 130.8128},
        {"triangle", "C4", {}, 261.6256},
        {"sine", 81, {}, 880},
        {"saw", "A4", {{"octave", -1}}, 220},
        {"sine", "A4", {{"tune", 7}}, 659.2551},
    };
    for (const auto& c : cases) {
        const musicsynth::Sound s = RenderOf(OneTrack(Instrument(c.wave, c.extra), {{c.note, 0, 2}}));
        // The tolerance of 0.3 % is about 5 cents, far less than a semitone, which is close to 6
        // %.
        EXPECT_NEAR(musictest::ToneFrequency(s, 0.1, 0.9), c.hz, c.hz * 0.003) << c.wave << " " << c.note;
    }
}

TEST(Synthesiser, SweepsThePitchDownOntoTheNote) {
    // 24 semitones above A3 is 220 * 4 = 880 Hz. The first window lies within the 0.2 s sweep and
    // the second starts after its end.
    const musicsynth::Sound s =
        RenderOf(OneTrack(Instrument("sine", {{"sweep", {{"semitones", 24}, {"time", 0.2}}}}), {{"A3", 0, 2}}));
    EXPECT_GT(musictest::ToneFrequency(s, 0.0, 0.03), 440);  // starts two octaves up
    EXPECT_NEAR(musictest::ToneFrequency(s, 0.3, 0.9), 220, 1);
}

TEST(Synthesiser, FiltersCutWhatTheyShould) {
    // The stop-band limits demand more than a gentle slope: a filter falling 6 dB an octave would
    // still keep about 300 / 4186 = 0.07 of C8 in the first case, above the 0.02 allowed.
    const struct {
        const char* type;
        double cutoff;
        const char* note;  // the tone put through the filter
        double minKept, maxKept;
    } cases[] = {
        {"lowpass", 300, "C8", 0, 0.02},      // 4186 Hz, four octaves above
        {"lowpass", 8000, "G3", 0.97, 1.03},  // 196 Hz, far below
        {"highpass", 4000, "G3", 0, 0.01},   {"highpass", 100, "C8", 0.97, 1.03},
        {"bandpass", 1000, "C6", 0.6, 0.8},  // 1047 Hz, at the centre
        {"bandpass", 1000, "C2", 0, 0.12},   // 65 Hz
    };
    for (const auto& c : cases) {
        const json filtered = Instrument("sine", {{"filter", {{"type", c.type}, {"cutoff", c.cutoff}}}});
        const musicsynth::Sound s = RenderOf(LeftAndRight(Instrument("sine"), filtered, {{c.note, 0, 2}}));
        // Right over left is filtered over unfiltered, so the scaling of the mix cancels out. The
        // first 0.2 s is skipped to leave out the filter's start-up.
        const double kept = Rms(s, 1, FrameAt(s, 0.2), FrameAt(s, 0.9)) / Rms(s, 0, FrameAt(s, 0.2), FrameAt(s, 0.9));
        EXPECT_GE(kept, c.minKept) << c.type << " " << c.cutoff << " " << c.note;
        EXPECT_LE(kept, c.maxKept) << c.type << " " << c.cutoff << " " << c.note;
    }
}

TEST(Synthesiser, PansTracksAcrossTheStereoField) {
    const struct {
        double pan;
        double leftOverRight;  // 0 and infinity stand for silence on one side
    } cases[] = {{-1, INFINITY}, {1, 0}, {0, 1}, {-0.5, std::tan(3 * std::numbers::pi / 8)}};
    // The ratio for -0.5 is that of a constant-power pan: the angle is (1 - 0.5) * pi / 4 = pi /
    // 8, and cos / sin of it equals tan(3 * pi / 8), about 2.41.
    for (const auto& c : cases) {
        json j = OneTrack(Instrument("saw"), {{"C4", 0, 2}}, 1, "stereo");
        j["tracks"][0]["pan"] = c.pan;
        const musicsynth::Sound s = RenderOf(j);
        const double l = Rms(s, 0, 0, s.Frames()), r = Rms(s, 1, 0, s.Frames());
        // With one side silent the quotient is useless, so hard left and hard right check the two
        // channels separately.
        if (std::isinf(c.leftOverRight)) {
            EXPECT_GT(l, 0.1) << c.pan;
            EXPECT_LT(r, 1e-9) << c.pan;
        } else if (c.leftOverRight == 0) {
            EXPECT_LT(l, 1e-9) << c.pan;
            EXPECT_GT(r, 0.1) << c.pan;
        } else {
            EXPECT_NEAR(l / r, c.leftOverRight, 1e-3) << c.pan;
        }
    }
}

TEST(Synthesiser, StartsEachNoteOnTheSampleOfItsBeat) {
    const struct { double tempo, beat; } cases[] = {{120, 1}, {128, 3.25}, {137.5, 2.5}, {140, 0.125}};
    for (const auto& c : cases) {
        // Noise is used because a sine would begin at or near zero and blur where the note starts.
        json j = OneTrack(Instrument("noise"), {{"C4", c.beat, 0.1}}, 2);
        j["tempo"] = c.tempo;
        const musicsynth::Sound s = RenderOf(j);
        // Counts frames but indexes samples, which agree only while the render has one channel. If
        // the render is silent, the count stops at Frames() and the comparison fails.
        std::size_t first = 0;
        while (first < s.Frames() && s.samples[first] == 0) ++first;
        // Rounded, not cut off: beat 3.25 at 128 bpm is 1.5234375 s * 44100 = 67183.59, so the
        // note starts at frame 67184.
        EXPECT_EQ(first, static_cast<std::size_t>(std::llround(c.beat * 60 / c.tempo * 44100)))
            << c.tempo << " bpm, beat " << c.beat;
    }
}

TEST(Synthesiser, ScalesTheMixSoItsPeakSitsAtTheRecipesLevel) {
    // Gains from 0.01 to 16 must end at the level asked for, so quiet mixes are raised and loud
    // ones lowered. A peak of -6 dB means 10^(-6 / 20), about 0.501.
    const struct {
        double peakDb, gain, driveDb;
    } cases[] = {{-1, 1, 0}, {-6, 16, 0}, {0, 16, 0}, {-20, 0.01, 0}, {-1, 16, 6}, {0, 1, 12}};
    for (const auto& c : cases) {
        // Detuned voices, noise and overlapping chords give a peak that can't be worked out from
        // the gains, so it has to be measured from the mix.
        json j = OneTrack({{"layers", {Instrument("saw", {{"voices", 5}, {"detune", 20}}), Instrument("noise")}}},
                          {{{"C3", "E3", "G3"}, 0, 1}, {"C5", 0.5, 1}});
        j["tracks"][0]["gain"] = c.gain;
        j["master"] = {{"peak", c.peakDb}, {"drive", c.driveDb}};
        const musicsynth::Sound s = RenderOf(j);
        float peak = 0;
        for (float v : s.samples) peak = std::max(peak, std::abs(v));
        EXPECT_NEAR(peak, std::pow(10.0, c.peakDb / 20), 1e-6) << c.peakDb << " dB, gain " << c.gain;
        // The tolerance above would let a 0 dB peak go slightly over full scale; this line does
        // not.
        EXPECT_LE(peak, 1.0f);
    }
}

TEST(Synthesiser, DriveBringsTheBodyOfTheMixUpUnderTheSamePeak) {
    // The level drops to a fifth after 0.3 s, leaving a loud start that sets the peak and a quiet
    // body for the drive to lift.
    json j =
        OneTrack(Instrument("sine", {{"envelope", {{"attack", 0}, {"decay", 0.3}, {"sustain", 0.2}}}}), {{"C3", 0, 2}});
    const double plain = Rms(RenderOf(j), 0, 0, 44100);
    j["master"] = {{"drive", 6}};
    const double driven = Rms(RenderOf(j), 0, 0, 44100);
    EXPECT_GT(driven, plain * 1.3);
}

TEST(Synthesiser, DucksTracksUnderTheSidechainTrigger) {
    // The right channel plays the same note without ducking and serves as the control.
    json j = LeftAndRight(Instrument("sine"), Instrument("sine"), {{"C6", 0, 8}}, 2);
    j["tracks"][0]["duck"] = 0.5;
    // The trigger has gain 0, so it adds nothing to the mix but must still duck the others.
    // Starting at beat 1 and looping every beat, it fires at beats 1, 2 and 3 of the 4 that are
    // rendered.
    j["tracks"].push_back({{"name", "kick"},
                           {"instrument", Instrument("noise")},
                           {"gain", 0},
                           {"parts", {{{"from", 1}, {"loop", 1}, {"notes", {{"C2", 0, 0.1}}}}}}});
    j["master"] = {{"sidechain", {{"track", "kick"}, {"release", 0.2}}}};
    const musicsynth::Sound s = RenderOf(j);
    for (double beat : {1.0, 2.0, 3.0}) {
        const double t = beat * 0.5;
        // Level just after the trigger over the level just before it. The earlier window comes
        // long after the 0.2 s release of the previous trigger, so it shows the undisturbed level.
        const auto ratio = [&](int channel) {
            return Rms(s, channel, FrameAt(s, t + 0.006), FrameAt(s, t + 0.016)) /
                   Rms(s, channel, FrameAt(s, t - 0.015), FrameAt(s, t - 0.005));
        };
        EXPECT_LT(ratio(0), 0.7) << "ducked, beat " << beat;
        // A duck of 0.5 halves the level, and 6 ms later it may have begun to recover, hence a
        // range that starts at 0.5.
        EXPECT_GT(ratio(0), 0.5) << "ducked, beat " << beat;
        EXPECT_NEAR(ratio(1), 1, 0.02) << "not ducked, beat " << beat;
    }
}

TEST(Synthesiser, EchoesBounceLeftThenRightOnTheBeatGrid) {
    // The note lasts 0.02 * 0.5 s = 10 ms, over long before the first echo and as long as the
    // measuring window.
    json j = OneTrack(Instrument("sine"), {{"A5", 0, 0.02}}, 2, "stereo");
    j["tracks"][0]["delay"] = 1;
    j["master"] = {{"delay", {{"beats", 0.5}, {"feedback", 0.5}, {"tone", 20000}}}};
    const musicsynth::Sound s = RenderOf(j);  // an echo every 0.25 s
    const auto at = [&](int channel, double t) { return Rms(s, channel, FrameAt(s, t), FrameAt(s, t + 0.01)); };
    EXPECT_GT(at(0, 0.25), 0.05);
    // Exact zeros are expected on the opposite side: an echo belongs wholly to one channel.
    EXPECT_EQ(at(1, 0.25), 0);
    EXPECT_EQ(at(0, 0.5), 0);
    // The limits fall from echo to echo because feedback 0.5 halves the level on each bounce.
    EXPECT_GT(at(1, 0.5), 0.02);
    EXPECT_GT(at(0, 0.75), 0.01);
    EXPECT_EQ(at(0, 0.1), 0);  // nothing between the echoes
}

TEST(Synthesiser, ReverbLeavesATailAfterTheNote) {
    for (double send : {0.0, 0.5}) {
        // The note stops at 0.25 s without a release, so sound in the window from 0.5 s to 1 s can
        // only come from the reverb.
        json j = OneTrack(Instrument("saw"), {{"C4", 0, 0.5}}, 2, "stereo");
        j["tracks"][0]["reverb"] = send;
        const musicsynth::Sound s = RenderOf(j);
        const double tail = Rms(s, 0, FrameAt(s, 0.5), FrameAt(s, 1.0)) + Rms(s, 1, FrameAt(s, 0.5), FrameAt(s, 1.0));
        if (send > 0)
            EXPECT_GT(tail, 1e-3);
        else
            EXPECT_EQ(tail, 0);
    }
}

TEST(Synthesiser, FadesTheEndSoARingingNoteDoesNotClick) {
    // The note is 2 s long in a render of 1 s, so it is still at full level when the fade begins.
    json j = OneTrack(Instrument("saw"), {{"C4", 0, 4}}, 1);
    j["master"] = {{"fadeOut", 0.1}};
    const musicsynth::Sound s = RenderOf(j);
    EXPECT_EQ(s.samples.back(), 0.0f);
    const double before = Rms(s, 0, FrameAt(s, 0.5), FrameAt(s, 0.9));
    // Centred on 0.95 s, halfway through the fade from 0.9 s to 1 s, where the gain should be one
    // half.
    EXPECT_NEAR(Rms(s, 0, FrameAt(s, 0.945), FrameAt(s, 0.955)) / before, 0.5, 0.05);
}

TEST(Synthesiser, RendersTheSameSamplesFromTheSameRecipe) {
    // Noise and multi-voice layers are included because they depend on the seed; a plain sine
    // might render alike for any seed.
    json j = OneTrack({{"layers", {Instrument("noise"), Instrument("saw", {{"voices", 4}, {"detune", 15}})}}},
                      {{"C3", 0, 0.5}, {"E3", 0.5, 0.5}, {"G3", 1, 1}}, 1, "stereo");
    j["tracks"][0]["reverb"] = 0.3;
    j["tracks"][0]["delay"] = 0.3;
    const musicsynth::Sound a = RenderOf(j), b = RenderOf(j);
    // Compared exactly, with no tolerance, and with reverb and delay on, so state carried over
    // from one render to the next would show.
    EXPECT_EQ(a.samples, b.samples);
    j["seed"] = 2;
    EXPECT_NE(RenderOf(j).samples, a.samples) << "the seed must reach the noise and the unison phases";
}

TEST(Synthesiser, RendersMonoAsOneChannel) {
    const musicsynth::Sound s = RenderOf(OneTrack(Instrument("saw"), {{"C4", 0, 1}}, 0.75, "mono", 22050));
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.sampleRate, 22050);
    EXPECT_EQ(s.samples.size(), 16538u);  // 0.75 s at 22050 Hz, rounded
}
