// The window's game clock. Frames advance by real elapsed time, clamped so a
// stall (a dragged window, a breakpoint) is one long frame rather than a jump.
// While music plays on the audio device at normal time scale, the clock is
// steered towards the music instead: game time since playback began follows
// the heard position since then, so the run distance cannot drift from the
// beat however the frame timer and the sound card's clock disagree.
#pragma once

#include <cstdint>
#include <optional>

struct MusicClockReading {
    // Changes each time the device starts a clip (a seek counts as a start).
    std::uint64_t playback = 0;
    // Heard position in clip seconds.
    double position = 0;
};

class GameClock {
public:
    explicit GameClock(double maxDt = 0.1) : m_maxDt(maxDt) {}

    // The dt for the next frame. `gameTime` is the world's scaled time now;
    // `music` is the device's reading while it plays (none otherwise).
    double NextDt(double realElapsed, double gameTime, float timeScale, std::optional<MusicClockReading> music);

    // Seconds the game runs behind the heard music (the player's audio
    // offset: a tap that late after a heard beat counts on it).
    double tapOffset = 0;

    bool locked() const { return m_anchored; }
    // At the last locked frame, the music heard minus the game time the frame
    // would have reached on real time (positive: the game was behind).
    double lastError() const { return m_lastError; }

    // Fraction of the remaining error taken out per frame.
    static constexpr double kGain = 0.2;
    // Errors beyond this are taken out as fast as the dt clamp allows.
    static constexpr double kSnap = 0.2;

private:
    double m_maxDt;
    bool m_anchored = false;
    std::uint64_t m_playback = 0;
    double m_anchorGame = 0, m_anchorMusic = 0, m_lastPosition = 0;
    double m_lastError = 0;
};
