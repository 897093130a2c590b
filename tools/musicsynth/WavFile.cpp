/*
 * Builds a complete WAV image in memory, a fixed header followed by the samples, and hands it to
 * ReplaceFile. The header's sizes are worked out from the sample count beforehand, so nothing is
 * patched afterwards.
 */
#include "musicsynth/WavFile.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "musicsynth/ReplaceFile.h"

namespace musicsynth {
namespace {
// Low byte first, as RIFF requires, whatever the host's byte order: 0x0102 in two bytes goes out
// as 02 01.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// The array bound admits only four-letter literals, and the terminator is not written.
void Put(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
}  // namespace

std::vector<std::uint8_t> WavFile::Encode(const Sound& sound) {
    const std::uint32_t channels = static_cast<std::uint32_t>(sound.channels);
    const std::uint32_t rate = static_cast<std::uint32_t>(sound.sampleRate);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    Put(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 200 data
    // bytes give 236.
    Put(out, 36 + dataBytes, 4);
    Put(out, "WAVE");
    Put(out, "fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, channels, 2);
    Put(out, rate, 4);
    Put(out, rate * channels * 2, 4);  // bytes per second
    Put(out, channels * 2, 2);         // bytes per frame
    Put(out, 16, 2);                   // bits per sample
    Put(out, "data");
    Put(out, dataBytes, 4);
    for (float s : sound.samples) {
        // Clamping first keeps the result within 16 bits; 1.0 maps to 32767 and -1.0 to -32767.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFFu, 2);
    }
    return out;
}

void WavFile::Write(const std::filesystem::path& path, const Sound& sound) { ReplaceFile(path, Encode(sound)); }

}  // namespace musicsynth
