// A two-pole state-variable filter in the trapezoidal (zero-delay feedback)
// form, which stays stable and smooth while its cutoff is swept every few
// samples, as the filter envelopes do.
#pragma once

#include "musicsynth/Recipe.h"

namespace musicsynth {

class StateVariableFilter {
public:
    struct Coefficients {
        Recipe::FilterType type = Recipe::FilterType::None;
        double k = 1.41421356, a1 = 0, a2 = 0, a3 = 0;
    };
    // The cutoff is held below 0.45 of the sample rate.
    static Coefficients Compute(Recipe::FilterType type, double cutoff, double resonance, int sampleRate);

    float Process(float in, const Coefficients& c);

private:
    double m_ic1 = 0;
    double m_ic2 = 0;
};

}  // namespace musicsynth
