// A screenshot read back for pixel checks. Holds stb_image's implementation:
// include it from one file of a test program only.
#pragma once

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <array>
#include <string>
#include <vector>

struct PngImage {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool Load(const std::string& file) {
        int n = 0;
        unsigned char* d = stbi_load(file.c_str(), &w, &h, &n, 3);
        if (!d) return false;
        rgb.assign(d, d + w * h * 3);
        stbi_image_free(d);
        return true;
    }
    std::array<int, 3> At(int x, int y) const {
        const unsigned char* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
        return {p[0], p[1], p[2]};
    }
    // Pixels of the box [x0, x1) × [y0, y1) for which `pred` holds.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }
};
