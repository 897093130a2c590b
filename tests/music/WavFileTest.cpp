/*
 * Checks the bytes of encoded WAV data and how they are written to disk. Encode is examined
 * through small little-endian readers at fixed offsets in the 44-byte header; Write is judged by
 * what the folder holds afterwards and by whether the engine can load the clip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "musicsynth/WavFile.h"
#include "platform/Resources.h"
#include "platform/audio/AudioClip.h"
#include "tables/TableTestSupport.h"

using musicsynth::Sound;
using musicsynth::WavFile;

namespace {
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened before the shift, because shifting a value of 128 or more by 24
    // would not fit in an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string TagAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}
std::int16_t SampleAt(const std::vector<std::uint8_t>& b, std::size_t i) {
    // Samples follow the 44-byte header, two bytes apiece; the cast restores the sign.
    return static_cast<std::int16_t>(U16At(b, 44 + 2 * i));
}

Sound Silence(int rate, int channels, std::size_t frames) {
    Sound s;
    s.sampleRate = rate;
    s.channels = channels;
    // Samples are interleaved, so there are frames * channels of them.
    s.samples.assign(frames * channels, 0.0f);
    return s;
}
// Files in `folder`, by name.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so sorting keeps comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(WavFile, WritesA16BitPcmHeader) {
    const struct {
        int rate, channels;
        std::size_t frames;
    } cases[] = {{44100, 2, 1000}, {48000, 1, 7}, {22050, 2, 0}, {8000, 1, 8000}};
    // 1000 stereo frames give 1000 * 2 * 2 = 4000 data bytes and a RIFF size of 4036, the file
    // without its first 8 bytes. With no frames the header alone must still be valid.
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> b = WavFile::Encode(Silence(c.rate, c.channels, c.frames));
        const std::uint32_t data = static_cast<std::uint32_t>(c.frames * c.channels * 2);
        ASSERT_EQ(b.size(), 44 + data);
        EXPECT_EQ(TagAt(b, 0), "RIFF");
        EXPECT_EQ(U32At(b, 4), 36 + data);
        EXPECT_EQ(TagAt(b, 8), "WAVE");
        EXPECT_EQ(TagAt(b, 12), "fmt ");
        EXPECT_EQ(U32At(b, 16), 16u);
        EXPECT_EQ(U16At(b, 20), 1);  // PCM
        EXPECT_EQ(U16At(b, 22), c.channels);
        EXPECT_EQ(U32At(b, 24), static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(U32At(b, 28), static_cast<std::uint32_t>(c.rate * c.channels * 2));
        EXPECT_EQ(U16At(b, 32), c.channels * 2);
        EXPECT_EQ(U16At(b, 34), 16);
        EXPECT_EQ(TagAt(b, 36), "data");
        EXPECT_EQ(U32At(b, 40), data);
    }
}

TEST(WavFile, RoundsSamplesToTheNearestStepWithinFullScale) {
    Sound s = Silence(8000, 1, 0);
    s.samples = {0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 1.5f, -3.0f, 1.0f / 32767 * 0.49f, 1.0f / 32767 * 0.51f};
    const std::vector<std::uint8_t> b = WavFile::Encode(s);
    // The scale is 32767 both ways, so -1 becomes -32767 and not -32768. 0.5 gives 16383.5,
    // rounded away from zero to 16384; values beyond full scale are clamped, not wrapped.
    const std::int16_t expected[] = {0, 32767, -32767, 16384, -16384, 32767, -32767, 0, 1};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(SampleAt(b, i), expected[i]) << i;
}

TEST(WavFile, WritesAFileTheEngineReadsAsAClip) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Music");
    WavFile::Write(folder.Path() / "Music" / "Clip.wav", Silence(44100, 2, 22050));
    EXPECT_EQ(Listing(folder.Path() / "Music"), std::vector<std::string>{"Clip.wav"}) << "no temporary file left";

    // The content root is shared by the whole process. It is put back before the fatal check
    // below, which would otherwise leave the test early and pass the temporary root on to later
    // tests.
    const std::filesystem::path previous = Resources::ContentRoot();
    Resources::SetContentRoot(folder.Path());
    const auto clip = AudioClip::Load("Music/Clip.wav");
    Resources::SetContentRoot(previous);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_DOUBLE_EQ(clip->length, 0.5);
}

TEST(WavFile, ReplacesAnOldFileWhole) {
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "a.wav";
    // Far longer than the new file of 44 + 20 bytes, so leftover old content would be noticed.
    WriteAll(file, std::string(100000, 'x'));
    WavFile::Write(file, Silence(8000, 1, 10));
    EXPECT_EQ(ReadAll(file), WavFile::Encode(Silence(8000, 1, 10)));
}

TEST(WavFile, FailsCleanlyWhereItCannotWrite) {
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "missing" / "a.wav";
    try {
        WavFile::Write(file, Silence(8000, 1, 10));
        ADD_FAILURE() << "wrote into a folder that does not exist";
    } catch (const std::runtime_error& e) {
        // The error must name the path, so the user can tell which file failed.
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    // Write must not create the missing folder or leave a partial file behind.
    EXPECT_TRUE(Listing(folder.Path()).empty());
}
