// The simulation's clock. Game time advances in fixed steps of 1/60 s however
// fast frames are drawn: each frame owes the steps its real time covers and
// keeps the remainder for the next, and the renderer blends the last two steps
// by that remainder (alpha). After a stall at most a few steps run in one frame
// and the rest is dropped, so a hitch never turns into one long step.
//
// While music plays at normal speed, its heard position is the master clock:
// the time owed is steered so that game time since the music started equals
// the music heard since then. Nothing is dropped then (the run must not fall
// behind the beat); a lag is caught up a few steps a frame instead.
#pragma once

#include <cstdint>

// What the sound device reports while a clip plays.
struct MusicReading {
    // Changes at each start (a seek or a resume counts as one).
    std::uint64_t playback = 0;
    // Clip seconds heard now, and at the start of this playback.
    double heard = 0;
    double startClip = 0;
    // The game time that the start of this playback belongs to.
    double startGameTime = 0;
};

class StepClock {
public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr int kMaxStepsPerFrame = 4;
    // Fraction of the music error taken out per frame, and the error beyond
    // which it is taken out at once.
    static constexpr double kGain = 0.1;
    static constexpr double kSnap = 0.1;
    // Even with music, no more than this is kept owed: a machine too slow to
    // keep up must not pile up ever more to catch up on.
    static constexpr double kMaxOwed = 0.25;

    // The next Advance measures its frame from `now`, owing nothing.
    void Restart(double now);
    // Called once per drawn frame at time `now` (seconds, the runner's clock):
    // returns how many steps to run. `gameTime` is the world's scaled time;
    // `music` is the device's reading while a clip plays, else null.
    int Advance(double now, double gameTime, float timeScale, const MusicReading* music);

    // For an event at `time` (same clock as `now`), which of the frame's steps
    // it happened in: 1 for the first step of the last Advance, more for later
    // ones (possibly beyond this frame); never less than 1.
    long long StepOf(double time) const;

    // Where the drawn frame stands between the last two steps, 0 to 1.
    double alpha() const;
    // Whether the last Advance was steered by music, and its error then
    // (music minus game, seconds; positive: the game was behind).
    bool locked() const { return m_locked; }
    double lastError() const { return m_lastError; }
    // Real time owed but not yet stepped (negative while the game is ahead).
    double owed() const { return m_owed; }
    double now() const { return m_last; }

private:
    bool m_started = false;
    double m_last = 0;
    double m_owed = 0;
    int m_steps = 0;
    bool m_locked = false;
    double m_lastError = 0;
};
