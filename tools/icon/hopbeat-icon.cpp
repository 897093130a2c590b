// Draws the game's icon: a runner cube mid-jump over beat bars, on a rounded
// tile. Shapes are signed distances in a unit square, so one drawing renders
// sharp at every size; each pixel averages 8x8 samples.
//
//   hopbeat-icon SIZE OUT.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {
struct Rgba {
    double r, g, b, a;
};

// Premultiplied "over".
void Over(Rgba& dst, Rgba src) {
    const double k = 1.0 - src.a;
    dst = {src.r * src.a + dst.r * k, src.g * src.a + dst.g * k, src.b * src.a + dst.b * k, src.a + dst.a * k};
}

double RoundedBox(double x, double y, double cx, double cy, double hw, double hh, double radius) {
    const double qx = std::abs(x - cx) - hw + radius, qy = std::abs(y - cy) - hh + radius;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double Circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }

Rgba Mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Hex(unsigned rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
}

// The colour (premultiplied) of one sample point of the unit square, y down.
Rgba Sample(double x, double y) {
    Rgba out{0, 0, 0, 0};
    // The tile: a little margin, as desktop icon themes expect.
    if (RoundedBox(x, y, 0.5, 0.5, 0.45, 0.45, 0.18) > 0) return out;
    Over(out, Mix(Hex(0x24185A), Hex(0x8A2B8F), std::clamp((y - 0.05) / 0.9, 0.0, 1.0)));

    // Beat bars along the bottom, the tallest where the cube will land.
    const double heights[] = {0.10, 0.17, 0.24, 0.14, 0.20};
    for (int i = 0; i < 5; ++i) {
        const double cx = 0.22 + i * 0.14, h = heights[i];
        if (RoundedBox(x, y, cx, 0.84 - h / 2, 0.05, h / 2, 0.02) <= 0)
            Over(out, Mix(Hex(0x49F2DA), Hex(0x2F9BE8), (y - (0.84 - h)) / std::max(h, 1e-9)));
    }

    // The jump's trail: dots rising from the left bars to the cube.
    const double dots[][3] = {{0.20, 0.58, 0.026}, {0.29, 0.47, 0.032}, {0.39, 0.39, 0.038}};
    for (const auto& d : dots)
        if (Circle(x, y, d[0], d[1], d[2]) <= 0) Over(out, Hex(0xFFFFFF, 0.55));

    // The runner: a cube tipped forward as it jumps.
    const double angle = -0.30, cx = 0.60, cy = 0.33;
    const double c = std::cos(angle), s = std::sin(angle);
    const double rx = (x - cx) * c - (y - cy) * s, ry = (x - cx) * s + (y - cy) * c;
    if (RoundedBox(rx, ry, 0.0, 0.0, 0.13, 0.13, 0.035) <= 0) {
        Over(out, Mix(Hex(0xFFD84A), Hex(0xFF9F1C), std::clamp((ry + 0.13) / 0.26, 0.0, 1.0)));
        // One eye, looking where it goes.
        if (Circle(rx, ry, 0.055, -0.03, 0.03) <= 0) Over(out, Hex(0x24185A));
    }
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hopbeat-icon SIZE OUT.png\n");
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || size < 8 || size > 1024) {
        std::fprintf(stderr, "hopbeat-icon: SIZE must be a whole number from 8 to 1024, got \"%s\"\n", argv[1]);
        return 2;
    }
    const int n = 8;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size * size * 4));
    for (long py = 0; py < size; ++py)
        for (long px = 0; px < size; ++px) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    Rgba c = Sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                }
            const double a = sum.a / (n * n);
            unsigned char* p = &pixels[static_cast<std::size_t>((py * size + px) * 4)];
            auto channel = [&](double premultiplied) {
                return static_cast<unsigned char>(
                    std::lround(a > 0 ? std::clamp(premultiplied / sum.a, 0.0, 1.0) * 255 : 0));
            };
            p[0] = channel(sum.r);
            p[1] = channel(sum.g);
            p[2] = channel(sum.b);
            p[3] = static_cast<unsigned char>(std::lround(a * 255));
        }
    // Written beside the target and renamed, so a failed run leaves no half icon.
    const std::string out = argv[2], tmp = out + ".tmp";
    if (!stbi_write_png(tmp.c_str(), static_cast<int>(size), static_cast<int>(size), 4, pixels.data(),
                        static_cast<int>(size * 4)) ||
        std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "hopbeat-icon: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
