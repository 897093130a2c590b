/*
 * Compute turns a cutoff and resonance into coefficients, and Process runs one sample through two
 * integrator states with them. The coefficients live apart from the state, so one set can serve
 * several filters and be replaced mid-stream without a reset.
 */
#include "musicsynth/StateVariableFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace musicsynth {

StateVariableFilter::Coefficients StateVariableFilter::Compute(Recipe::FilterType type, double cutoff, double resonance,
                                                               int sampleRate) {
    Coefficients c;
    c.type = type;
    // The tangent below grows without bound towards half the sample rate; at 44100 Hz the cutoff
    // is held between 10 and 19845 Hz.
    const double f = std::clamp(cutoff, 10.0, 0.45 * sampleRate);
    const double g = std::tan(std::numbers::pi * f / sampleRate);
    // Resonance 0 is a Butterworth response; 1 a Q of about 14.
    c.k = std::numbers::sqrt2 * (1 - 0.95 * resonance);
    c.a1 = 1 / (1 + g * (g + c.k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    return c;
}

float StateVariableFilter::Process(float in, const Coefficients& c) {
    // Default coefficients take this exit, leaving the states untouched.
    if (c.type == Recipe::FilterType::None) return in;
    const double v3 = in - m_ic2;
    const double v1 = c.a1 * m_ic1 + c.a2 * v3;
    const double v2 = m_ic2 + c.a2 * m_ic1 + c.a3 * v3;
    m_ic1 = 2 * v1 - m_ic1;
    m_ic2 = 2 * v2 - m_ic2;
    switch (c.type) {
        case Recipe::FilterType::LowPass:
            return static_cast<float>(v2);
        case Recipe::FilterType::BandPass:
            return static_cast<float>(v1);
        case Recipe::FilterType::HighPass:
            return static_cast<float>(in - c.k * v1 - v2);
        case Recipe::FilterType::None:
            break;
    }
    return in;
}

}  // namespace musicsynth
