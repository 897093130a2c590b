#include <gtest/gtest.h>

#include "platform/sdl/AudioClock.h"
#include "platform/sdl/GameClock.h"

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

TEST(GameClock, RealTimeIsClampedWithoutMusic) {
    GameClock g(0.1);
    EXPECT_DOUBLE_EQ(g.NextDt(0.016, 0, 1, std::nullopt), 0.016);
    EXPECT_DOUBLE_EQ(g.NextDt(2.5, 0, 1, std::nullopt), 0.1);
    EXPECT_DOUBLE_EQ(g.NextDt(-1, 0, 1, std::nullopt), 0.0);
    EXPECT_FALSE(g.locked());
}

TEST(GameClock, GameTimeFollowsTheMusicNotTheFrameTimer) {
    // The frame timer says 1/60 s a frame, but the sound card plays 1% fast:
    // after a minute the game must be where the music is, not 0.6 s behind.
    GameClock g(0.1);
    double game = 7.0, music = 30.0;
    const double frame = 1.0 / 60.0;
    game += g.NextDt(frame, game, 1, MusicClockReading{1, music});  // anchors
    const double game0 = game, music0 = music;
    for (int i = 0; i < 3600; ++i) {
        music += frame * 1.01;
        game += g.NextDt(frame, game, 1, MusicClockReading{1, music});
    }
    EXPECT_TRUE(g.locked());
    EXPECT_NEAR(game - game0, music - music0, 0.002);
    EXPECT_GT(music - music0, 60.5) << "the music did play fast";
}

TEST(GameClock, JitteryFramesStillAddUpToTheMusic) {
    GameClock g(0.1);
    double game = 0, music = 0;
    game += g.NextDt(0.016, game, 1, MusicClockReading{4, music});
    const double game0 = game;
    for (int i = 0; i < 600; ++i) {
        double real = (i % 3 == 0) ? 0.030 : 0.010;  // uneven frames
        music += 0.0166;                             // steady sound card
        game += g.NextDt(real, game, 1, MusicClockReading{4, music});
    }
    EXPECT_NEAR(game - game0, music, 0.01);
}

TEST(GameClock, ANewPlaybackReanchorsInsteadOfJumping) {
    GameClock g(0.1);
    double game = 0;
    game += g.NextDt(0.016, game, 1, MusicClockReading{1, 0});
    game += g.NextDt(0.016, game, 1, MusicClockReading{1, 0.016});
    EXPECT_DOUBLE_EQ(game, 0.032);
    // The game seeks the music back to 0.5 s (a revive): game time goes on.
    double dt = g.NextDt(0.016, game, 1, MusicClockReading{2, 0.5});
    EXPECT_DOUBLE_EQ(dt, 0.016);
    game += dt;
    dt = g.NextDt(0.016, game, 1, MusicClockReading{2, 0.516});
    EXPECT_NEAR(dt, 0.016, 1e-9);
}

TEST(GameClock, WaitsForMusicThatHasNotStartedSounding) {
    GameClock g(0.1);
    double game = 0;
    double total = g.NextDt(0.016, game, 1, MusicClockReading{1, 10.0});
    for (int i = 0; i < 30; ++i) {
        double dt = g.NextDt(0.016, game + total, 1, MusicClockReading{1, 10.0});
        total += dt;
    }
    // Frames keep coming but the heard position is stuck: the game all but stops.
    EXPECT_LT(total, 0.1);
}

TEST(GameClock, SlowMotionOrPauseRunsOnRealTime) {
    GameClock g(0.1);
    g.NextDt(0.016, 0, 1, MusicClockReading{1, 0});
    EXPECT_DOUBLE_EQ(g.NextDt(0.02, 0, 0.5f, MusicClockReading{1, 5.0}), 0.02);
    EXPECT_FALSE(g.locked());
}

TEST(GameClock, CatchesUpABigLagWithinTheDtClamp) {
    GameClock g(0.1);
    double game = 0;
    g.NextDt(0.016, game, 1, MusicClockReading{1, 0});
    double dt = g.NextDt(0.016, game, 1, MusicClockReading{1, 1.0});
    EXPECT_DOUBLE_EQ(dt, 0.1);
}

TEST(GameClock, ThePlayersOffsetKeepsTheGameThatFarBehindTheHeardMusic) {
    // +40 ms: the player's taps arrive that late after what they hear, so the
    // run is held that far behind the music. -30 ms: ahead.
    for (double offset : {0.040, -0.030}) {
        GameClock g(0.1);
        g.tapOffset = offset;
        double game = 2.0, music = 0.0;
        const double frame = 1.0 / 60.0;
        game += g.NextDt(frame, game, 1, MusicClockReading{1, music});
        const double game0 = game, music0 = music;
        for (int i = 0; i < 600; ++i) {
            music += frame;
            game += g.NextDt(frame, game, 1, MusicClockReading{1, music});
        }
        EXPECT_NEAR((game - game0) - (music - music0), -offset, 0.001) << offset;
    }
}
