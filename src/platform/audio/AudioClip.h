// A sound file in the content root (16-bit PCM WAV or Ogg Vorbis). The header
// is read for the length; samples are decoded only by a real audio device.
#pragma once

#include <memory>
#include <string>

struct AudioClip {
    std::string resourcePath;
    std::string file;   // the resolved file
    double length = 0;  // seconds
    int sampleRate = 0;
    int channels = 0;

    // Loaded once and cached; null (and an error line naming the file) when the
    // clip is missing or not a WAV or Ogg Vorbis file this engine reads.
    static std::shared_ptr<const AudioClip> Load(const std::string& resourcePath);
};
