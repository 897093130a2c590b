#include "platform/StepClock.h"

#include <algorithm>
#include <cmath>

void StepClock::Restart(double now) {
    m_started = true;
    m_last = now;
    m_owed = 0;
    m_steps = 0;
    m_locked = false;
    m_lastError = 0;
}

int StepClock::Advance(double now, double gameTime, float timeScale, const MusicReading* music) {
    if (!m_started || !std::isfinite(now)) Restart(std::isfinite(now) ? now : m_last);
    double elapsed = now - m_last;
    m_last = now;
    if (!(elapsed > 0)) elapsed = 0;
    m_owed += elapsed;

    // Slow motion or a pause is the game's own choice: it cannot follow music
    // that plays on at normal speed.
    m_locked = music && timeScale == 1.0f;
    if (m_locked) {
        double target = music->startGameTime + (music->heard - music->startClip);
        double error = target - (gameTime + m_owed);
        m_lastError = error;
        m_owed += std::fabs(error) > kSnap ? error : error * kGain;
    }

    // A hair of slack: a frame of exactly one step must run it.
    int due = m_owed > 0 ? static_cast<int>(std::floor(m_owed / kStep + 1e-6)) : 0;
    int steps = std::min(due, kMaxStepsPerFrame);
    m_owed -= steps * kStep;
    if (!m_locked && m_owed >= kStep) m_owed = std::fmod(m_owed, kStep);  // dropped
    if (m_owed > kMaxOwed) m_owed = kMaxOwed;
    m_steps = steps;
    return steps;
}

long long StepClock::StepOf(double time) const {
    // The end of the frame's last step lies `m_owed` before `now`.
    double sinceFirst = m_steps * kStep + m_owed - (m_last - time);
    double k = std::floor(sinceFirst / kStep) + 1;
    if (!(k >= 1)) return 1;
    return static_cast<long long>(std::min(k, 1e9));
}

double StepClock::alpha() const { return std::clamp(m_owed / kStep, 0.0, 1.0); }
