/*
 * Counts samples from the start of the note and moves through the stages one call of Next() at a
 * time. Times become whole sample counts, and DecayCurve shapes both the decay and the release.
 */
#include "musicsynth/Envelope.h"

#include <cmath>

namespace musicsynth {

Envelope::Envelope(const Recipe::Envelope& shape, double gateSeconds, int sampleRate)
    : m_shape(shape),
      m_sampleRate(sampleRate),
      m_gate(static_cast<std::size_t>(std::llround(gateSeconds * sampleRate))),
      m_attack(static_cast<std::size_t>(std::llround(shape.attack * sampleRate))) {
    // Without an attack the note starts at full level; staying in Attack would divide by zero.
    if (m_attack == 0) {
        m_stage = Stage::Decay;
        m_curve = DecayCurve(m_shape.decay, m_sampleRate);
    }
}

void Envelope::Release() {
    m_releaseFrom = m_level;
    m_curve = DecayCurve(m_shape.release, m_sampleRate);
    m_stage = m_releaseFrom > 0 ? Stage::Release : Stage::Done;
}

double Envelope::Next() {
    // A gate of 0 samples releases from level 0, so the note ends at once in silence.
    if (m_n == m_gate && m_stage != Stage::Release && m_stage != Stage::Done) Release();
    switch (m_stage) {
        case Stage::Attack:
            m_level = static_cast<double>(m_n) / static_cast<double>(m_attack);
            // With an attack of 4 samples the levels are 0, 0.25, 0.5 and 0.75; the decay's first
            // sample then supplies the 1.
            if (m_n + 1 >= m_attack) {
                m_stage = Stage::Decay;
                m_curve = DecayCurve(m_shape.decay, m_sampleRate);
            }
            break;
        case Stage::Decay:
            m_level = m_shape.sustain + (1 - m_shape.sustain) * m_curve.Next();
            if (m_curve.Done()) m_stage = m_shape.sustain > 0 ? Stage::Sustain : Stage::Done;
            break;
        case Stage::Sustain:
            m_level = m_shape.sustain;
            break;
        case Stage::Release:
            m_level = m_releaseFrom * m_curve.Next();
            if (m_curve.Done()) m_stage = Stage::Done;
            break;
        case Stage::Done:
            m_level = 0;
            break;
    }
    ++m_n;
    return m_level;
}

}  // namespace musicsynth
