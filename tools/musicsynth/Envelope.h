// Attack-decay-sustain-release amplitude of one note, sample by sample. The
// gate is the note's length; a gate that closes during the attack or decay
// releases from wherever the level has got to.
#pragma once

#include <cstddef>

#include "musicsynth/DecayCurve.h"
#include "musicsynth/Recipe.h"

namespace musicsynth {

class Envelope {
public:
    Envelope(const Recipe::Envelope& shape, double gateSeconds, int sampleRate);

    double Next();
    // True once the level has reached 0 for good.
    bool Done() const { return m_stage == Stage::Done; }

private:
    enum class Stage { Attack, Decay, Sustain, Release, Done };
    void Release();

    Recipe::Envelope m_shape;
    int m_sampleRate;
    std::size_t m_gate;
    std::size_t m_attack;
    std::size_t m_n = 0;
    Stage m_stage = Stage::Attack;
    double m_level = 0;
    double m_releaseFrom = 0;
    DecayCurve m_curve;
};

}  // namespace musicsynth
