// A room: eight damped comb filters in parallel and four all-passes in series
// per side (Schroeder and Moorer's design, with the customary public-domain
// tunings), the right side's delays a little longer than the left's so that
// the tail is wide.
#pragma once

#include <array>
#include <vector>

#include "musicsynth/Recipe.h"

namespace musicsynth {

class Reverb {
public:
    Reverb(const Recipe::Reverb& settings, int sampleRate);

    void Process(float in, float& left, float& right);

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t at = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> buffer;
        std::size_t at = 0;
    };
    struct Side {
        std::array<Comb, 8> combs;
        std::array<AllPass, 4> allPasses;
    };
    float Run(Side& side, float in);

    float m_feedback;
    float m_damp;
    float m_wet1;
    float m_wet2;
    Side m_left;
    Side m_right;
};

}  // namespace musicsynth
