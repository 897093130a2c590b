// Ogg Vorbis, the format the level clips ship in: a tenth the size of the
// 16-bit WAV for the same song.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "musicsynth/Sound.h"

namespace musicsynth {

class OggFile {
public:
    // Variable bit rate at `quality` (-0.1 to 1; 0.4 is about 128 kbit/s for
    // stereo at 44.1 kHz). The same sound gives the same bytes.
    static std::vector<std::uint8_t> Encode(const Sound& sound, float quality = 0.4f);

    // Through a temporary file renamed into place, as WavFile::Write does.
    // Throws std::runtime_error naming the file on failure.
    static void Write(const std::filesystem::path& path, const Sound& sound);
};

}  // namespace musicsynth
