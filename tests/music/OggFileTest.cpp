// Ogg Vorbis clips: what the music tool writes, the engine reads back with
// the same rate, channels and length, and close to the same samples.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "musicsynth/OggFile.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/OggVorbis.h"
#include "support/TempFolder.h"

namespace {
// Sums a 220 Hz tone shared by the channels and a second one that differs, 330 Hz in channel 0 and
// 440 Hz in channel 1, so swapped or merged channels would show up as noise in the comparison. The
// amplitudes add up to at most 0.5, well clear of clipping.
musicsynth::Sound Chord(int rate, int channels, double seconds) {
    musicsynth::Sound s;
    s.sampleRate = rate;
    s.channels = channels;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double t = static_cast<double>(i) / rate;
            s.samples.push_back(static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t) +
                                                   0.2 * std::sin(2 * M_PI * (330 + 110 * c) * t)));
        }
    return s;
}
}  // namespace

TEST(OggFile, RoundTripKeepsLengthFormatAndSound) {
    TempFolder dir;
    // Stereo and mono run at different rates, so a rate or channel count fixed in the code would
    // fail one of them.
    for (const auto& [rate, channels] : {std::pair{44100, 2}, std::pair{22050, 1}}) {
        const musicsynth::Sound sound = Chord(rate, channels, 1.5);
        const auto file = dir.Path() / ("chord" + std::to_string(channels) + ".ogg");
        musicsynth::OggFile::Write(file, sound);
        EXPECT_EQ(musicsynth::OggFile::Encode(sound), musicsynth::OggFile::Encode(sound)) << "not repeatable";

        AudioClip clip;
        // Both decoder calls report failure as a message; an empty string means success.
        ASSERT_EQ(oggvorbis::ReadInfo(file.string(), clip), "");
        EXPECT_EQ(clip.sampleRate, rate);
        EXPECT_EQ(clip.channels, channels);
        EXPECT_DOUBLE_EQ(clip.length, sound.Seconds());

        std::vector<std::int16_t> pcm;
        int r = 0, c = 0;
        ASSERT_EQ(oggvorbis::Decode(file.string(), pcm, r, c), "");
        // Fatal on a mismatch, because the loop below indexes both buffers with the same i.
        ASSERT_EQ(pcm.size(), sound.samples.size());
        double signal = 0, noise = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            // Dividing by 32768 brings the 16-bit samples back to the float scale of the source.
            const double d = pcm[i] / 32768.0 - sound.samples[i];
            signal += static_cast<double>(sound.samples[i]) * sound.samples[i];
            noise += d * d;
        }
        // Vorbis is lossy, so samples can't be compared exactly; 30 dB means the error energy is
        // below a thousandth of the signal's.
        EXPECT_GT(10 * std::log10(signal / noise), 30) << "decoded sound too far from what was encoded";
        // For the stereo clip that is 132300 samples * 2 / 5 = 52920 bytes, a fifth of its 16-bit
        // PCM size.
        EXPECT_LT(std::filesystem::file_size(file), sound.samples.size() * 2 / 5) << "no smaller than the WAV";
    }
}

TEST(OggFile, NotVorbisIsAnErrorNotACrash) {
    TempFolder dir;
    const auto fake = dir.Path() / "fake.ogg";
    std::ofstream(fake, std::ios::binary) << "OggS and then nothing a decoder could use";
    AudioClip clip;
    EXPECT_NE(oggvorbis::ReadInfo(fake.string(), clip), "");
    std::vector<std::int16_t> pcm;
    int r = 0, c = 0;
    EXPECT_NE(oggvorbis::Decode(fake.string(), pcm, r, c), "");
    // Looks accepts this file although neither call above can use it, so a true result doesn't
    // promise that decoding will work.
    EXPECT_TRUE(oggvorbis::Looks(fake.string()));
    EXPECT_FALSE(oggvorbis::Looks((dir.Path() / "missing.ogg").string()));
}
