/*
 * Runs the music device on two of SDL's own drivers. "disk" writes the mixed output to a file,
 * which lets a test compare it sample by sample, while "dummy" drops the sound but keeps its pace,
 * which suits tests of position and state. The clips are WAV files made on the spot, and their
 * samples tell which frame they came from. A test opens the driver, writes its clips and plays
 * them. The disk tests name the output file before opening, and destroy the device before reading
 * what it wrote.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/sdl/SdlAudioDevice.h"

namespace fs = std::filesystem;

namespace {
// 16-bit PCM; frame i holds `value(i)` on the left and its negation on the
// right, so a stretch of output says exactly where in the clip it came from.
int16_t Ramp(std::int64_t i) { return static_cast<int16_t>(i % 30011 + 1); }

// Writes a 44 byte header and then the samples. A mono file gets the left value only. Integers go
// out in the machine's byte order, which is the order WAV uses on a little-endian machine.
void WriteWav(const fs::path& path, int rate, int channels, double seconds) {
    std::int64_t frames = static_cast<std::int64_t>(seconds * rate);
    std::vector<int16_t> s;
    for (std::int64_t i = 0; i < frames; ++i) {
        s.push_back(Ramp(i));
        if (channels == 2) s.push_back(static_cast<int16_t>(-Ramp(i)));
    }
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    std::uint32_t data = static_cast<std::uint32_t>(s.size() * 2);
    o.write("RIFF", 4);
    // The RIFF size counts what follows this field, which is 36 more header bytes and the samples.
    // One second of 48000 Hz stereo has 192000 bytes of samples, so 192036 is written here.
    u32(o, 36 + data);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, static_cast<std::uint16_t>(channels));
    u32(o, static_cast<std::uint32_t>(rate));
    // Bytes per second, followed by bytes per frame: 192000 and 4 for 48000 Hz stereo.
    u32(o, static_cast<std::uint32_t>(rate * channels * 2));
    u16(o, static_cast<std::uint16_t>(channels * 2));
    u16(o, 16);
    o.write("data", 4);
    u32(o, data);
    o.write(reinterpret_cast<const char*>(s.data()), data);
}

std::vector<int16_t> ReadRaw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The division drops an odd last byte. A file that cannot be read gives an empty vector, which
    // the callers' length assertions turn into a failure.
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// The length is whatever the caller says and is not measured from the file, so it has to match the
// seconds given to WriteWav.
AudioClip Clip(const fs::path& file, double length) {
    AudioClip c;
    c.resourcePath = file.filename().string();
    c.file = file.string();
    c.length = length;
    return c;
}

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("hb_audio_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The device goes first, because the disk driver's output file lies in the folder removed
        // next.
        device.reset();
        // With an error code the removal reports failure instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Opens on the named SDL driver, or skips saying why it could not.
    bool OpenOn(const char* driver) {
        // SDL looks at this variable when its audio starts, so it has to be set before the device
        // is opened.
        setenv("SDL_AUDIODRIVER", driver, 1);
        std::string error;
        device = SdlAudioDevice::Open(&error);
        if (!device) reason = std::string("no \"") + driver + "\" audio device: " + error;
        // GTEST_SKIP only leaves the function it stands in, so the skipping is left to the test
        // body, with `reason` as its message.
        return device != nullptr;
    }
    fs::path Wav(const char* name, int rate, int channels, double seconds) {
        fs::path p = dir / name;
        WriteWav(p, rate, channels, seconds);
        return p;
    }
    static void Sleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }
    // A steady clock, so a change of the system time cannot disturb the comparison with the heard
    // position.
    static double Now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    fs::path dir;
    std::unique_ptr<SdlAudioDevice> device;
    std::string reason;
};
}  // namespace

TEST_F(SdlAudioDeviceTest, StartsExactlyWhereAskedAndWritesTheClipFromThere) {
    fs::path out = dir / "out.raw";
    // The disk driver takes its file name from here when it opens, so this comes before OpenOn.
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    if (!OpenOn("disk")) GTEST_SKIP() << reason;
    fs::path wav = Wav("ramp.wav", 48000, 2, 3.0);
    // 1.2345 s is not a whole second (the mixer's own WAV seek would start
    // at 1.0 s) and not a whole buffer.
    ASSERT_TRUE(device->Play(Clip(wav, 3.0), 1.2345, false));
    EXPECT_DOUBLE_EQ(device->Position(), 59256.0 / 48000.0) << "the start frame, before anything is heard";
    Sleep(0.3);
    device->Stop();
    device.reset();  // closes the file

    std::vector<int16_t> pcm = ReadRaw(out);
    // Ramp runs from 1 to 30011 and is never 0, so leading zeros can only be silence written
    // before the clip, and the first other sample is the clip's first.
    std::size_t first = 0;
    while (first < pcm.size() && pcm[first] == 0) ++first;
    ASSERT_LT(first + 2000, pcm.size()) << "the clip never reached the output";
    ASSERT_EQ(first % 2, 0u) << "frames stay whole";
    const std::int64_t startFrame = 59256;  // round(1.2345 * 48000)
    // Frame 59256 holds 59256 % 30011 + 1 = 29246 on the left and -29246 on the right. The ramp
    // starts again at 1 when k is 766, so the loop also crosses a wrap.
    for (std::size_t k = 0; k < 1000; ++k) {
        ASSERT_EQ(pcm[first + 2 * k], Ramp(startFrame + static_cast<std::int64_t>(k))) << "frame " << k;
        ASSERT_EQ(pcm[first + 2 * k + 1], -Ramp(startFrame + static_cast<std::int64_t>(k))) << "frame " << k;
    }
}

TEST_F(SdlAudioDeviceTest, VolumeScalesTheSamples) {
    fs::path out = dir / "out.raw";
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    if (!OpenOn("disk")) GTEST_SKIP() << reason;
    fs::path wav = Wav("ramp.wav", 48000, 2, 1.0);
    // Set before Play, so that even the first sample written is already scaled.
    device->SetVolume(0.5f);
    ASSERT_TRUE(device->Play(Clip(wav, 1.0), 0.5, false));
    Sleep(0.2);
    device.reset();
    std::vector<int16_t> pcm = ReadRaw(out);
    std::size_t first = 0;
    while (first < pcm.size() && pcm[first] == 0) ++first;
    ASSERT_LT(first + 200, pcm.size());
    // Half a second in is frame 24000, which holds 24001. Half of that is 12000.5, and the cast
    // cuts it to 12000, so the device is expected to cut off fractions and not to round them up.
    for (std::size_t k = 0; k < 100; ++k)
        EXPECT_EQ(pcm[first + 2 * k], static_cast<int16_t>(Ramp(24000 + static_cast<std::int64_t>(k)) * 0.5f));
}

TEST_F(SdlAudioDeviceTest, PositionMovesWithTheSoundAndNeverAheadOfIt) {
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    fs::path wav = Wav("tone.wav", 22050, 1, 4.0);  // converted to the device's rate and channels
    // Taken before Play, while the loop reads the clock again after the position. Both choices can
    // only make the measured time longer than the playing time, so the upper limit holds however
    // slowly the test runs.
    double t0 = Now();
    ASSERT_TRUE(device->Play(Clip(wav, 4.0), 1.25, false));
    EXPECT_TRUE(device->IsPlaying());
    double last = device->Position();
    EXPECT_GE(last, 1.25 - 1e-4);
    for (int i = 0; i < 20; ++i) {
        Sleep(0.02);
        double p = device->Position();
        EXPECT_GE(p, last) << "the heard position never goes back";
        EXPECT_LE(p, 1.25 + (Now() - t0) + 1e-3) << "it cannot be ahead of the time since the start";
        last = p;
    }
    // Something was heard by now: the dummy driver plays in real time.
    EXPECT_GT(last, 1.25 + 0.1);
    EXPECT_GT(device->playback(), 0u);
    EXPECT_GT(device->latency(), 0.0);
    device->Stop();
    EXPECT_FALSE(device->IsPlaying());
    // Stopping puts the position back to 0, not to the 1.25 s where the clip was started.
    EXPECT_EQ(device->Position(), 0.0);
}

TEST_F(SdlAudioDeviceTest, AClipThatRunsOutStopsPlaying) {
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    fs::path wav = Wav("short.wav", 48000, 2, 0.2);
    ASSERT_TRUE(device->Play(Clip(wav, 0.2), 0, false));
    // Waits up to 100 times 0.02 s, or 2 s, for a clip of 0.2 s, and leaves as soon as it has
    // ended. A busy machine therefore does not fail the test.
    for (int i = 0; i < 100 && device->IsPlaying(); ++i) Sleep(0.02);
    EXPECT_FALSE(device->IsPlaying());
    EXPECT_FALSE(device->Play(Clip(wav, 0.2), 0.5, false)) << "starting past the end plays nothing";
}

TEST_F(SdlAudioDeviceTest, ALoopWrapsItsPosition) {
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    fs::path wav = Wav("loop.wav", 48000, 2, 0.2);
    ASSERT_TRUE(device->Play(Clip(wav, 0.2), 0.45, true));  // 0.45 wraps to 0.05
    EXPECT_NEAR(device->Position(), 0.05, 1e-4);
    // Long enough to pass the end more than once. Without wrapping, the position would be near
    // 0.55 by now.
    Sleep(0.5);
    EXPECT_TRUE(device->IsPlaying());
    EXPECT_LT(device->Position(), 0.2);
}

TEST_F(SdlAudioDeviceTest, NewPlaybackCountsUp) {
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    fs::path wav = Wav("a.wav", 48000, 2, 1.0);
    std::uint64_t before = device->playback();
    ASSERT_TRUE(device->Play(Clip(wav, 1.0), 0, false));
    // Playing over a clip that is still running counts as a new playback, with no Stop needed in
    // between.
    ASSERT_TRUE(device->Play(Clip(wav, 1.0), 0.5, false));  // a seek
    EXPECT_EQ(device->playback(), before + 2);
    EXPECT_NEAR(device->Position(), 0.5, 1e-4);
}

TEST_F(SdlAudioDeviceTest, AFileThatIsNotSoundIsRefusedWithAnError) {
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    fs::path bad = dir / "bad.wav";
    std::ofstream(bad) << "not a wave file";
    // Capturing starts after the device is open, so the single expected line can only come from
    // the refused Play.
    CaptureLog log;
    EXPECT_FALSE(device->Play(Clip(bad, 1.0), 0, false));
    EXPECT_FALSE(device->IsPlaying());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("bad.wav"), std::string::npos) << log.lines[0].text;
}

// The level songs ship as Ogg Vorbis: the device decodes one to its full
// length (76.8 s for the first level's), no more and no less.
TEST_F(SdlAudioDeviceTest, AShippedVorbisClipDecodesToItsLength) {
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    const fs::path ogg = fs::path(HOPBEAT_CONTENT_DIR) / "Music/Level1.ogg";
    ASSERT_TRUE(fs::exists(ogg)) << "build the content_music target";
    // This start lies 0.1 s before the end and would be refused if the decoded song were too
    // short. The one at 76.81 s would be accepted if it were too long. Together they pin the
    // decoded length from both sides.
    ASSERT_TRUE(device->Play(Clip(ogg, 76.8), 76.7, false));
    EXPECT_TRUE(device->IsPlaying());
    device->Stop();
    EXPECT_FALSE(device->Play(Clip(ogg, 76.8), 76.81, false)) << "decoded longer than the song";
    // Effects go through the mixer's own loader, which reads Vorbis too.
    EXPECT_TRUE(device->PlayEffect(Clip(fs::path(HOPBEAT_CONTENT_DIR) / "Music/SfxJump.ogg", 0.2), 0.8f));
    CaptureLog log;
    const fs::path broken = dir / "broken.ogg";
    // Begins with the marker of a real Ogg page, so a check of the first four bytes alone would
    // let it through.
    std::ofstream(broken, std::ios::binary) << "OggS, but no Vorbis in it";
    EXPECT_FALSE(device->Play(Clip(broken, 1), 0, false));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("broken.ogg"), std::string::npos) << log.lines[0].text;
}

TEST_F(SdlAudioDeviceTest, FadeOutLowersTheMusicToSilenceInsteadOfCuttingIt) {
    fs::path out = dir / "out.raw";
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    if (!OpenOn("disk")) GTEST_SKIP() << reason;
    fs::path wav = Wav("ramp.wav", 48000, 2, 3.0);
    ASSERT_TRUE(device->Play(Clip(wav, 3.0), 0, false));
    // Lets some of the clip go out at full volume, so that the fade has a clear beginning in the
    // file.
    Sleep(0.15);
    device->FadeOut(0.05);
    Sleep(0.3);
    // Stop was not called, so the end of the fade by itself has to end the playback.
    EXPECT_FALSE(device->IsPlaying());
    device.reset();

    std::vector<int16_t> pcm = ReadRaw(out);
    std::size_t first = 0;
    while (first < pcm.size() && pcm[first] == 0) ++first;
    ASSERT_LT(first + 4000, pcm.size());
    // The gain of frame k: what was written over what the clip holds there.
    std::vector<double> gain;
    // Steps by two to look at the left channel only, and counts frames from 0 because the clip was
    // played from its beginning. Ramp is never 0, so the division is always defined.
    for (std::size_t i = first; i + 1 < pcm.size(); i += 2)
        gain.push_back(static_cast<double>(pcm[i]) / Ramp(static_cast<std::int64_t>((i - first) / 2)));
    std::size_t fadeStart = 0;
    while (fadeStart < gain.size() && gain[fadeStart] > 0.999) ++fadeStart;
    ASSERT_LT(fadeStart, gain.size()) << "never faded";
    std::size_t end = fadeStart;
    while (end < gain.size() && gain[end] > 0) {
        // The first frame of the fade is compared with itself. The small allowance covers rounding
        // to whole samples: a sample near 7000 can be off by one, which shifts the gain by about
        // 0.00014.
        ASSERT_LE(gain[end], gain[end > fadeStart ? end - 1 : end] + 1e-3) << "the fade only goes down";
        ++end;
    }
    // About 0.05 s at 48 kHz, then silence to the end.
    EXPECT_NEAR(static_cast<double>(end - fadeStart), 2400, 60);
    for (std::size_t k = end; k < gain.size(); ++k) ASSERT_EQ(gain[k], 0) << "frame " << k;
}

TEST_F(SdlAudioDeviceTest, EffectsPlayOnChannelsBesideTheMusicAndReopeningKeepsTheMusicsPlace) {
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    fs::path music = Wav("music.wav", 48000, 2, 5.0);
    // Differs from the music in both rate and channel count, so the effect has to be converted
    // before it can be mixed in.
    fs::path blip = Wav("blip.wav", 44100, 1, 0.1);
    ASSERT_TRUE(device->Play(Clip(music, 5.0), 1.0, false));
    EXPECT_TRUE(device->PlayEffect(Clip(blip, 0.1), 0.8f));
    EXPECT_FALSE(device->PlayEffect(Clip(dir / "missing.wav", 0.1), 1.0f));
    Sleep(0.2);
    const double before = device->Position();
    ASSERT_GT(before, 1.0);
    // As after the output went away and came back.
    std::string error;
    ASSERT_TRUE(device->Reopen(&error)) << error;
    EXPECT_TRUE(device->IsPlaying());
    // The music may fall back by up to 0.05 s, but it must not begin again from where Play started
    // it.
    EXPECT_GE(device->Position(), before - 0.05);
    Sleep(0.2);
    // Shows that the music really moves on after reopening, and that the device does not just
    // repeat the remembered place.
    EXPECT_GT(device->Position(), before + 0.1);
    EXPECT_TRUE(device->PlayEffect(Clip(blip, 0.1), 0.8f));
}

TEST_F(SdlAudioDeviceTest, ASourceDisplacedFromTheDeviceStopsWithoutStoppingTheOneThatTookIt) {
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    World world;
    // The sources take the device from this global. It is cleared at the end of the test, because
    // the fixture destroys the device after that.
    AudioDevice::SetCurrent(device.get());
    fs::path a = Wav("menu.wav", 48000, 2, 5.0), b = Wav("level.wav", 48000, 2, 5.0);
    auto& menu = world.CreateObject("menu").AddComponent<AudioSource>();
    auto& level = world.CreateObject("level").AddComponent<AudioSource>();
    menu.SetClip(std::make_shared<AudioClip>(Clip(a, 5.0)));
    level.SetClip(std::make_shared<AudioClip>(Clip(b, 5.0)));
    menu.Play();
    ASSERT_TRUE(menu.isPlaying());
    level.Play();
    EXPECT_FALSE(menu.isPlaying());
    // The menu letting go (as a menu fading out would) leaves the level's music alone.
    menu.FadeOut(0.3);
    menu.Stop();
    EXPECT_TRUE(level.isPlaying());
    // The source and the device are asked separately, since a source could still believe it was
    // playing after the device had been stopped.
    EXPECT_TRUE(device->IsPlaying());
    level.Stop();
    EXPECT_FALSE(device->IsPlaying());
    AudioDevice::SetCurrent(nullptr);
}

TEST_F(SdlAudioDeviceTest, TheReadingTiesTheMusicToTheStepThatStartedIt) {
    // Started in the update of step 4, the music's start belongs to the start
    // of that step (game time 3/60), as a silent source would count it; the
    // reading is gone as soon as it stops (a pause), so nothing steers then.
    if (!OpenOn("dummy")) GTEST_SKIP() << reason;
    fs::path wav = Wav("music.wav", 48000, 2, 1.0);
    AudioClip clip = Clip(wav, 1.0);
    // Calls Play from inside an update, so that the start falls within a numbered step of the
    // world.
    struct Starter : Component {
        SdlAudioDevice* device = nullptr;
        const AudioClip* clip = nullptr;
        void Update() override {
            if (gameObject().world().stepNumber() == 4) device->Play(*clip, 0.5, false);
        }
    };
    World world;
    auto& s = world.CreateObject("starter").AddComponent<Starter>();
    s.device = device.get();
    s.clip = &clip;
    device->Prepare(clip);
    // A clip that is only prepared is not playing, so there is nothing to read yet.
    EXPECT_FALSE(device->Reading());
    // Step 4 starts the clip and step 5 runs with it playing. The steps do not wait for real time,
    // so the heard position may still be exactly 0.5 afterwards.
    for (int i = 0; i < 5; ++i) world.Step();
    auto r = device->Reading();
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->startClip, 0.5);
    EXPECT_NEAR(r->startGameTime, 3 * StepClock::kStep, 1e-9);
    EXPECT_GE(r->heard, 0.5);
    EXPECT_EQ(r->playback, device->playback());
    device->Stop();
    EXPECT_FALSE(device->Reading());
}
