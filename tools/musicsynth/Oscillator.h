// One band-limited oscillator. Saw and square edges are smoothed with
// polynomial steps (PolyBLEP) so that high notes do not alias into a hiss;
// triangle and sine need nothing; noise is white, from its own seeded stream.
#pragma once

#include <cstdint>

#include "musicsynth/Recipe.h"
#include "musicsynth/Rng.h"

namespace musicsynth {

class Oscillator {
public:
    Oscillator(Recipe::Wave wave, double pulseWidth, double phase, std::uint64_t seed);

    // The next sample, -1 to 1; `increment` is the frequency over the sample rate.
    float Next(double increment);

private:
    Recipe::Wave m_wave;
    double m_pulseWidth;
    double m_phase;
    Rng m_noise;
};

}  // namespace musicsynth
