// The real-time window loop on a clock the test drives: the frame cap holds
// the frames per second, and a sound device that goes away and comes back
// leaves the run going and the music where it was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "OffscreenGl.h"
#include "platform/Display.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/sdl/SdlRunner.h"

namespace {
// Time moves only when the loop waits; at `end` the run is told to stop.
// `at` runs once the clock has passed its time.
struct TestClock final : WindowClock {
    double t = 100, end = 101;
    std::atomic<bool> stop{false};
    std::vector<std::pair<double, std::function<void()>>> at;
    double Now() override { return t; }
    void Wait(double seconds) override {
        t += seconds;
        for (auto& [when, what] : at)
            if (what && t >= when) std::exchange(what, nullptr)();
        if (t >= end) stop = true;
    }
};

struct PacingTest : ::testing::Test {
    void SetUp() override { UseOffscreenDrivers(); }
    void TearDown() override { DisplayRequest::Current().frameCap = 0; }
    // Frames drawn over one second of the test's clock; -1 without a display.
    int FramesInASecond(int cap) {
        DisplayRequest::Current().frameCap = cap;
        World world;
        int drawn = 0;
        world.onRender = [&](World&) { ++drawn; };
        TestClock clock;
        WindowOptions o;
        o.width = 320;
        o.height = 200;
        o.clock = &clock;
        o.stop = &clock.stop;
        int code = RunWindowed(world, o);
        if (code == kExitNoDisplay || code == kExitNoOpenGL) return -1;
        EXPECT_EQ(code, 0);
        return drawn;
    }
};
}  // namespace

TEST_F(PacingTest, TheFrameCapHoldsTheFramesASecond) {
    const int uncapped = FramesInASecond(0);
    if (uncapped < 0) GTEST_SKIP() << "no off-screen OpenGL here";
    EXPECT_NEAR(FramesInASecond(30), 30, 1);
    EXPECT_NEAR(FramesInASecond(20), 20, 1);
    // The display's own rate bounds an uncapped run, and a cap above it.
    EXPECT_GT(uncapped, 31);
    EXPECT_NEAR(FramesInASecond(1000), uncapped, 1);
}

TEST_F(PacingTest, TheSoundDeviceLostAndBackLeavesTheRunGoingAndTheMusicWhereItWas) {
    const auto root = Resources::ContentRoot();
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    auto clip = AudioClip::Load("Music/Level1.ogg");
    Resources::SetContentRoot(root);
    ASSERT_TRUE(clip);

    World world;
    int drawn = 0, drawnWhileLost = 0;
    bool lost = false;
    world.onRender = [&](World&) {
        ++drawn;
        if (lost) ++drawnWhileLost;
    };
    TestClock clock;
    double before = -1, after = -1;
    bool playingAfter = false;
    clock.at.push_back({100.1, [&] {
                            if (AudioDevice* d = AudioDevice::Current()) d->Play(*clip, 20.0, false);
                        }});
    clock.at.push_back({100.3, [&] {
                            if (AudioDevice* d = AudioDevice::Current()) before = d->Position();
                            SDL_Event e{};
                            e.type = SDL_AUDIODEVICEREMOVED;
                            SDL_PushEvent(&e);
                            lost = true;
                        }});
    clock.at.push_back({100.6, [&] {
                            SDL_Event e{};
                            e.type = SDL_AUDIODEVICEADDED;
                            SDL_PushEvent(&e);
                        }});
    clock.at.push_back({100.8, [&] {
                            lost = false;
                            if (AudioDevice* d = AudioDevice::Current()) {
                                after = d->Position();
                                playingAfter = d->IsPlaying();
                            }
                        }});
    WindowOptions o;
    o.width = 320;
    o.height = 200;
    o.clock = &clock;
    o.stop = &clock.stop;
    CaptureLog log;
    int code = RunWindowed(world, o);
    if (code == kExitNoDisplay || code == kExitNoOpenGL) GTEST_SKIP() << "no off-screen OpenGL here";
    if (log.Contains("audio: no sound device")) GTEST_SKIP() << "no dummy sound device here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(log.Count("audio: the sound device was lost; the game goes on silent"), 1u);
    EXPECT_EQ(log.Count("audio: a sound device is back; the music goes on"), 1u);
    EXPECT_GT(drawnWhileLost, 5) << "frames go on while the device is away";
    EXPECT_GT(drawn, 50);
    // Played from 20 s: still playing after the device came back, from where
    // it was (the real time the test took is well under the clip's rest).
    ASSERT_GE(before, 20.0);
    EXPECT_TRUE(playingAfter);
    EXPECT_GE(after, before);
    EXPECT_LT(after, 40.0);
    EXPECT_EQ(AudioDevice::Current(), nullptr) << "the device slot is put back";
}
