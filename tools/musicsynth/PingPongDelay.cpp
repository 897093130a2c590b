/*
 * Input enters the left line, the left output feeds the right line, and the right output returns
 * to the left through the low-pass and the feedback gain.
 */
#include "musicsynth/PingPongDelay.h"

#include <cmath>
#include <numbers>

namespace musicsynth {

PingPongDelay::PingPongDelay(const Recipe::Delay& s, double secondsPerBeat, int sampleRate)
    : m_left(static_cast<std::size_t>(std::max(1LL, std::llround(s.beats * secondsPerBeat * sampleRate))), 0.0f),
      m_right(m_left.size(), 0.0f),
      m_feedback(static_cast<float>(s.feedback)),
      m_toneCoefficient(static_cast<float>(1 - std::exp(-2 * std::numbers::pi * s.tone / sampleRate))) {}

void PingPongDelay::Process(float in, float& left, float& right) {
    left = m_left[m_at];
    right = m_right[m_at];
    m_tone += m_toneCoefficient * (right - m_tone);
    // Zeroes a dying tail before it reaches denormal floats, which are slow on many processors.
    if (std::abs(m_tone) < 1e-20f) m_tone = 0;
    m_left[m_at] = in + m_tone * m_feedback;
    m_right[m_at] = left;
    if (++m_at == m_left.size()) m_at = 0;
}

}  // namespace musicsynth
