#include <gtest/gtest.h>

#include "platform/audio/AudioClock.h"

namespace {
constexpr int kRate = 48000;
constexpr int kBuf = 960;  // 20 ms
constexpr double kBufSec = 0.02;
}  // namespace

TEST(AudioClock, HoldsAtTheStartUntilSoundComesOut) {
    AudioClock c;
    c.Start(12.5, kRate, 100.0);
    EXPECT_DOUBLE_EQ(c.Heard(100.0), 12.5);  // no callback yet
    c.OnFill(0, kBuf, 100.0);
    EXPECT_DOUBLE_EQ(c.Heard(100.0), 12.5);
    EXPECT_DOUBLE_EQ(c.Heard(100.0 + kBufSec), 12.5) << "the first buffer is heard one buffer after it is written";
    EXPECT_DOUBLE_EQ(c.latency(), kBufSec);
}

TEST(AudioClock, FollowsRegularCallbacksOneBufferBehindAndInterpolates) {
    AudioClock c;
    c.Start(2.0, kRate, 50.0);
    double t0 = 50.0;
    for (int k = 0; k < 10; ++k) {
        c.OnFill(static_cast<std::int64_t>(k) * kBuf, kBuf, t0 + k * kBufSec);
        // Halfway between callbacks the position is halfway through a buffer.
        double mid = t0 + k * kBufSec + kBufSec / 2;
        double expected = 2.0 + std::max(0.0, (k - 1) * kBufSec + kBufSec / 2);
        EXPECT_NEAR(c.Heard(mid), expected, 1e-9) << "callback " << k;
    }
}

TEST(AudioClock, NeverRunsPastWhatWasWrittenWhenACallbackIsLate) {
    AudioClock c;
    c.Start(0, kRate, 9.9);
    c.OnFill(kBuf * 4, kBuf, 10.0);
    double writtenEnd = 5 * kBufSec;
    EXPECT_NEAR(c.Heard(10.0 + 3 * kBufSec), writtenEnd, 1e-9);
    EXPECT_NEAR(c.Heard(10.0 + AudioClock::kStalledAfter), writtenEnd, 1e-9);
}

TEST(AudioClock, ADeviceThatNeverAsksForSoundDoesNotHoldTheClock) {
    AudioClock c;
    c.Start(1.0, kRate, 10.0);
    EXPECT_DOUBLE_EQ(c.Heard(10.0 + AudioClock::kStalledAfter), 1.0);
    EXPECT_NEAR(c.Heard(10.0 + AudioClock::kStalledAfter + 2.0), 3.0, 1e-9);
}

TEST(AudioClock, GoesOnWithTheClockWhenTheDeviceStops) {
    AudioClock c;
    c.Start(0, kRate, 9.9);
    c.OnFill(kBuf * 4, kBuf, 10.0);
    // No callback for two seconds: an unplugged device. The music's time
    // keeps going, so the game does not freeze waiting for it.
    EXPECT_NEAR(c.Heard(12.0), 4 * kBufSec + 2.0 - kBufSec, 1e-9);
}

TEST(AudioClock, NeverGoesBackOnAnEarlyCallback) {
    AudioClock c;
    c.Start(0, kRate, 1.0);
    c.OnFill(0, kBuf, 1.0);
    c.OnFill(kBuf, kBuf, 1.0 + kBufSec);
    double late = c.Heard(1.0 + kBufSec * 1.9);
    // The next callback comes early: taken literally the position would drop.
    c.OnFill(2 * kBuf, kBuf, 1.0 + kBufSec * 1.95);
    EXPECT_GE(c.Heard(1.0 + kBufSec * 1.95), late);
}

TEST(AudioClock, StartResetsForANewClip) {
    AudioClock c;
    c.Start(0, kRate, 0.0);
    c.OnFill(kBuf * 100, kBuf, 1.0);
    EXPECT_GT(c.Heard(1.5), 1.0);
    c.Start(3.0, kRate, 1.6);
    EXPECT_DOUBLE_EQ(c.Heard(1.6), 3.0);
}
