// 16-bit PCM WAV, the format the engine's audio clips are read in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "musicsynth/Sound.h"

namespace musicsynth {

class WavFile {
public:
    // A 44-byte RIFF header and the samples, rounded to the nearest step.
    static std::vector<std::uint8_t> Encode(const Sound& sound);

    // Writes through a temporary file beside `path` that is renamed into
    // place, so that a failed write never leaves a partial file behind.
    // Throws std::runtime_error naming the file on failure.
    static void Write(const std::filesystem::path& path, const Sound& sound);
};

}  // namespace musicsynth
