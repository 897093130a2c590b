// Ogg Vorbis clips: the header for a clip's length (headless runs time the
// music by it), and the samples for a device that plays them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AudioClip;

namespace oggvorbis {

// The file starts like an Ogg stream.
bool Looks(const std::string& file);

// Fills the clip's rate, channels and exact length; an error text or empty.
std::string ReadInfo(const std::string& file, AudioClip& clip);

// Interleaved 16-bit samples in the file's own rate and channels; an error
// text or empty.
std::string Decode(const std::string& file, std::vector<std::int16_t>& samples, int& rate, int& channels);

}  // namespace oggvorbis
