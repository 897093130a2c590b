/*
 * Computes each sample from a phase counted in cycles, then advances the phase by the increment.
 * Saw and square take their jumps from the plain waveform and round them with PolyBlep, which acts
 * only within one increment of an edge.
 */
#include "musicsynth/Oscillator.h"

#include <cmath>
#include <numbers>

namespace musicsynth {
namespace {
// The correction that takes a unit step at phase 0 down to a band-limited one.
double PolyBlep(double t, double dt) {
    // Just after the edge the correction climbs from -1 to 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    // Just before the edge it climbs from 0 to 1.
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}
}  // namespace

Oscillator::Oscillator(Recipe::Wave wave, double pulseWidth, double phase, std::uint64_t seed)
    : m_wave(wave), m_pulseWidth(pulseWidth), m_phase(phase), m_noise(seed) {}

float Oscillator::Next(double increment) {
    const double t = m_phase;
    double v = 0;
    switch (m_wave) {
        case Recipe::Wave::Sine:
            v = std::sin(2 * std::numbers::pi * t);
            break;
        case Recipe::Wave::Saw:
            v = 2 * t - 1 - PolyBlep(t, increment);
            break;
        case Recipe::Wave::Square: {
            // Phase since the falling edge, wrapped: width 0.25 at t = 0.1 gives 0.85.
            double down = t - m_pulseWidth;
            if (down < 0) down += 1;
            // Centred, so that a narrow pulse carries no offset.
            v = (t < m_pulseWidth ? 1.0 : -1.0) + PolyBlep(t, increment) - PolyBlep(down, increment) +
                -(2 * m_pulseWidth - 1);
            break;
        }
        case Recipe::Wave::Triangle: {
            // The quarter-cycle shift makes the triangle start at 0 and rise, like the sine.
            double u = t + 0.25;
            if (u >= 1) u -= 1;
            v = 1 - 4 * std::abs(u - 0.5);
            break;
        }
        case Recipe::Wave::Noise:
            v = m_noise.Bipolar();
            break;
    }
    m_phase += increment;
    if (m_phase >= 1) m_phase -= std::floor(m_phase);
    return static_cast<float>(v);
}

}  // namespace musicsynth
