#include <gtest/gtest.h>

#include <cmath>

#include "platform/StepClock.h"

namespace {
constexpr double h = StepClock::kStep;

// Frames every `period` seconds for `seconds`; returns the steps run.
long long RunFrames(StepClock& c, double period, double seconds, int* most = nullptr) {
    long long steps = 0;
    c.Restart(0);
    int frames = static_cast<int>(std::llround(seconds / period));
    for (int i = 1; i <= frames; ++i) {
        int n = c.Advance(i * period, steps * h, 1, nullptr);
        if (most) *most = std::max(*most, n);
        steps += n;
    }
    return steps;
}
}  // namespace

TEST(StepClock, StepsAreFixedWhateverTheFrameRate) {
    for (double period : {1.0 / 30, 1.0 / 60, 1.0 / 144, 1.0 / 240}) {
        StepClock c;
        int most = 0;
        long long steps = RunFrames(c, period, 10.0, &most);
        EXPECT_NEAR(static_cast<double>(steps), 600, 1) << period;
        EXPECT_LE(most, period > h ? 2 : 1) << period;
        EXPECT_GE(c.alpha(), 0);
        EXPECT_LE(c.alpha(), 1);
    }
}

TEST(StepClock, AfterAStallAFewStepsRunAndTheRestIsDropped) {
    StepClock c;
    c.Restart(0);
    EXPECT_EQ(c.Advance(h, 0, 1, nullptr), 1);
    EXPECT_EQ(c.Advance(h + 0.5, h, 1, nullptr), StepClock::kMaxStepsPerFrame);
    // The next ordinary frame is an ordinary frame again.
    EXPECT_EQ(c.Advance(2 * h + 0.5, 5 * h, 1, nullptr), 1);
    EXPECT_LT(c.owed(), h);
}

TEST(StepClock, MusicIsTheMasterClock) {
    // The frame timer says 1/60 s a frame, the sound card plays 1% fast: a
    // minute on, game time is where the music is, not 0.6 s behind it.
    StepClock c;
    c.Restart(0);
    long long steps = 0;
    MusicReading m{1, 0, 0, 0};
    for (int i = 1; i <= 3600; ++i) {
        m.heard = i * h * 1.01;
        steps += c.Advance(i * h, steps * h, 1, &m);
        EXPECT_TRUE(c.locked());
    }
    EXPECT_NEAR(steps * h + c.owed(), m.heard, 0.002);
}

TEST(StepClock, MusicThatHasNotStartedSoundingHoldsTheGame) {
    StepClock c;
    c.Restart(0);
    MusicReading m{1, 10, 10, 0};  // started at game time 0, heard stuck at its start
    long long steps = 0;
    for (int i = 1; i <= 30; ++i) steps += c.Advance(i * h, steps * h, 1, &m);
    // It runs on a little before the steering takes hold, then waits.
    EXPECT_LE(steps * h, 0.1);
    long long more = 0;
    for (int i = 31; i <= 60; ++i) more += c.Advance(i * h, (steps + more) * h, 1, &m);
    EXPECT_EQ(more, 0);
}

TEST(StepClock, APausedOrSlowedGameIsNotSteered) {
    StepClock c;
    c.Restart(0);
    MusicReading m{1, 5.0, 0, 0};  // far ahead
    EXPECT_EQ(c.Advance(h, 0, 0.5f, &m), 1);
    EXPECT_FALSE(c.locked());
    EXPECT_EQ(c.Advance(2 * h, h, 0, nullptr), 1);
    EXPECT_FALSE(c.locked());
}

TEST(StepClock, AMusicLagIsCaughtUpNotDropped) {
    StepClock c;
    c.Restart(0);
    long long steps = 0;
    MusicReading m{1, 0, 0, 0};
    for (int i = 1; i <= 60; ++i) {
        m.heard = i * h + (i > 10 ? 0.5 : 0);  // the music jumps 0.5 s ahead
        int n = c.Advance(i * h, steps * h, 1, &m);
        EXPECT_LE(n, StepClock::kMaxStepsPerFrame);
        steps += n;
    }
    EXPECT_NEAR(steps * h + c.owed(), m.heard, h);
}

TEST(StepClock, EventsBelongToTheStepTheyHappenedIn) {
    // Frames at 30 Hz run two steps; an event early in the frame's time goes
    // to its first step, a later one to its second, one after the last step's
    // end to the next frame.
    StepClock c;
    c.Restart(0);
    ASSERT_EQ(c.Advance(2 * h, 0, 1, nullptr), 2);
    EXPECT_EQ(c.StepOf(0.2 * h), 1);
    EXPECT_EQ(c.StepOf(1.5 * h), 2);
    EXPECT_EQ(c.StepOf(-1.0), 1) << "an event from before the frame counts at once";
    ASSERT_EQ(c.Advance(2 * h + 0.01, 2 * h, 1, nullptr), 0);
    EXPECT_EQ(c.StepOf(2 * h + 0.005), 1) << "owed to the next step that runs";
}

TEST(StepClock, AMachineTooSlowForTheMusicDoesNotPileUpSteps) {
    // Frames of 0.1 s owe six steps; four run. Locked to the music the rest
    // is carried, but only so far.
    StepClock c;
    c.Restart(0);
    long long steps = 0;
    MusicReading m{1, 0, 0, 0};
    for (int i = 1; i <= 100; ++i) {
        m.heard = i * 0.1;
        steps += c.Advance(i * 0.1, steps * h, 1, &m);
        EXPECT_LE(c.owed(), StepClock::kMaxOwed);
    }
    EXPECT_EQ(steps, 400);
}
