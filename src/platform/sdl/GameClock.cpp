#include "platform/sdl/GameClock.h"

#include <algorithm>
#include <cmath>

double GameClock::NextDt(double realElapsed, double gameTime, float timeScale, std::optional<MusicClockReading> music) {
    double real = std::clamp(std::isfinite(realElapsed) ? realElapsed : 0.0, 0.0, m_maxDt);
    // Slow motion or a pause is the game's own choice: it cannot follow music
    // that plays on at normal speed.
    if (!music || timeScale != 1.0f) {
        m_anchored = false;
        return real;
    }
    // A new clip, a seek, or a loop back to the start: this frame becomes the
    // reference point, the game time it ends at matching the music heard now.
    if (!m_anchored || music->playback != m_playback || music->position < m_lastPosition - 0.5) {
        m_anchored = true;
        m_playback = music->playback;
        m_anchorGame = gameTime + real;
        m_anchorMusic = music->position;
        m_lastPosition = music->position;
        m_lastError = 0;
        return real;
    }
    m_lastPosition = music->position;
    double target = m_anchorGame + (music->position - m_anchorMusic) - tapOffset;
    double error = target - (gameTime + real);
    m_lastError = error;
    double dt = std::fabs(error) > kSnap ? target - gameTime : real + error * kGain;
    return std::clamp(dt, 0.0, m_maxDt);
}
