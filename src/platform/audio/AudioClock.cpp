#include "platform/audio/AudioClock.h"

#include <algorithm>

void AudioClock::Start(double startSeconds, int sampleRate, double now) {
    m_start = startSeconds;
    m_rate = sampleRate > 0 ? sampleRate : 48000;
    m_filled = false;
    m_framesBefore = 0;
    m_bufferFrames = 0;
    m_fillTime = 0;
    m_startTime = now;
    m_lastHeard = startSeconds;
}

void AudioClock::OnFill(std::int64_t framesBefore, int bufferFrames, double now) {
    m_filled = true;
    m_framesBefore = framesBefore;
    m_bufferFrames = bufferFrames;
    m_fillTime = now;
}

double AudioClock::latency() const { return static_cast<double>(m_bufferFrames) / m_rate; }

double AudioClock::Heard(double now) const {
    if (!m_filled) {
        // A device that never asks for sound must not hold the game either.
        double since = now - m_startTime;
        return since > kStalledAfter ? std::max(m_start + since - kStalledAfter, m_lastHeard) : m_start;
    }
    double written = static_cast<double>(m_framesBefore) / m_rate;
    double since = now - m_fillTime;
    double heard = std::max(written + since - latency(), 0.0);
    // A late callback must not let the clock run past the sound it has.
    if (since <= kStalledAfter) heard = std::min(heard, written + latency());
    heard = std::max(m_start + heard, m_lastHeard);
    m_lastHeard = heard;
    return heard;
}
