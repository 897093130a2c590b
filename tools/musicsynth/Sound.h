// Rendered music before it is written out: interleaved float samples, full
// scale at +-1.
#pragma once

#include <cstddef>
#include <vector>

namespace musicsynth {

struct Sound {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<float> samples;

    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    double Seconds() const { return static_cast<double>(Frames()) / sampleRate; }
};

}  // namespace musicsynth
