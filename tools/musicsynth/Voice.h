// One layer of one note: its unison oscillators, spread across the stereo
// field, through the layer's filter and envelope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "musicsynth/Recipe.h"

namespace musicsynth {

class Voice {
public:
    Voice(const Recipe::Layer& layer, int key, double velocity, double gateSeconds, int sampleRate, std::uint64_t seed);

    // Adds the voice into `stereo` (interleaved left, right) from frame
    // `start` until the note has died away or the buffer ends.
    void AddTo(std::vector<float>& stereo, std::size_t start) const;

private:
    const Recipe::Layer& m_layer;
    int m_key;
    double m_velocity;
    double m_gateSeconds;
    int m_sampleRate;
    std::uint64_t m_seed;
};

}  // namespace musicsynth
