// PNG captures of the frame just drawn (read before the buffers swap).
#pragma once

#include <string>

class Screenshot {
public:
    // Reads the current framebuffer's back buffer of `width`×`height` pixels
    // and writes it as a PNG; false with the reason when it cannot.
    static bool Write(const std::string& path, int width, int height, std::string* error);
    // "hopbeat-YYYYMMDD-HHMMSS.png" in the current folder, with "-2", "-3"...
    // added when that name is taken.
    static std::string FreshName();
};
