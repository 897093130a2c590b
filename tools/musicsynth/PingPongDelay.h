// Echoes on the beat grid that bounce between the left and the right, each
// one darker than the last.
#pragma once

#include <vector>

#include "musicsynth/Recipe.h"

namespace musicsynth {

class PingPongDelay {
public:
    PingPongDelay(const Recipe::Delay& settings, double secondsPerBeat, int sampleRate);

    void Process(float in, float& left, float& right);

private:
    std::vector<float> m_left;
    std::vector<float> m_right;
    std::size_t m_at = 0;
    float m_feedback;
    float m_toneCoefficient;
    float m_tone = 0;
};

}  // namespace musicsynth
