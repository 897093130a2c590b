// Recipes built in code, and the measurements the music tests make on what
// the synthesiser renders.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "musicsynth/Recipe.h"
#include "musicsynth/RecipeParser.h"
#include "musicsynth/Sound.h"
#include "musicsynth/Synthesiser.h"

namespace musictest {

inline musicsynth::Recipe RecipeOf(const nlohmann::json& j) {
    return musicsynth::RecipeParser::Parse(j.dump(), "test.json");
}
inline musicsynth::Sound RenderOf(const nlohmann::json& j) { return musicsynth::Synthesiser::Render(RecipeOf(j)); }

// One track playing `notes` on an instrument, `seconds` long, mono unless told.
inline nlohmann::json OneTrack(const nlohmann::json& instrument, const nlohmann::json& notes, double seconds = 1,
                               const char* channels = "mono", int sampleRate = 44100) {
    return {{"tempo", 120},
            {"seconds", seconds},
            {"sampleRate", sampleRate},
            {"channels", channels},
            {"tracks", {{{"name", "t"}, {"instrument", instrument}, {"parts", {{{"notes", notes}}}}}}}};
}

// Root mean square of one channel over frames [from, to).
inline double Rms(const musicsynth::Sound& s, int channel, std::size_t from, std::size_t to) {
    to = std::min(to, s.Frames());
    if (to <= from) return 0;
    double sum = 0;
    for (std::size_t f = from; f < to; ++f) {
        const double v = s.samples[f * s.channels + channel];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline std::size_t FrameAt(const musicsynth::Sound& s, double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * s.sampleRate));
}

// Frequency of a steady tone from its rising zero crossings in [from, to) s.
inline double ToneFrequency(const musicsynth::Sound& s, double from, double to) {
    std::size_t first = 0, last = 0, count = 0;
    for (std::size_t f = FrameAt(s, from) + 1; f < FrameAt(s, to); ++f) {
        const float a = s.samples[(f - 1) * s.channels], b = s.samples[f * s.channels];
        if (a < 0 && b >= 0) {
            if (count == 0) first = f;
            last = f;
            ++count;
        }
    }
    if (count < 2) return 0;
    return static_cast<double>(count - 1) * s.sampleRate / static_cast<double>(last - first);
}

// The energy envelope of the channels' sum: squared and averaged over
// `window` seconds centred on each frame, after a low-pass at `lowPassHz`
// (none when 0). The filter runs forwards and backwards, so nothing is
// shifted in time.
inline std::vector<double> EnergyEnvelope(const musicsynth::Sound& s, double lowPassHz, double window) {
    const std::size_t n = s.Frames();
    std::vector<double> x(n);
    for (std::size_t f = 0; f < n; ++f)
        for (int c = 0; c < s.channels; ++c) x[f] += s.samples[f * s.channels + c];
    if (lowPassHz > 0) {
        const double a = 1 - std::exp(-2 * 3.141592653589793 * lowPassHz / s.sampleRate);
        for (int pass = 0; pass < 2; ++pass) {
            double y = 0;
            for (std::size_t f = 0; f < n; ++f) x[f] = y += a * (x[f] - y);
            y = 0;
            for (std::size_t f = n; f-- > 0;) x[f] = y += a * (x[f] - y);
        }
    }
    const std::size_t half = std::max<std::size_t>(1, FrameAt(s, window / 2));
    std::vector<double> sum(n + 1, 0.0), e(n);
    for (std::size_t f = 0; f < n; ++f) sum[f + 1] = sum[f] + x[f] * x[f];
    for (std::size_t f = 0; f < n; ++f) {
        const std::size_t lo = f > half ? f - half : 0, hi = std::min(n, f + half + 1);
        e[f] = (sum[hi] - sum[lo]) / static_cast<double>(hi - lo);
    }
    return e;
}

// What the energy envelope does around one beat, within an eighth of a beat
// either side of it (the nearest 16th notes lie outside), in seconds from the
// beat: where it peaks, and where it first rises to half that peak.
struct BeatHit {
    double peak;
    double onset;
};

inline std::vector<BeatHit> BeatHits(const musicsynth::Sound& s, double secondsPerBeat, std::size_t beats,
                                     double lowPassHz, double window) {
    const std::vector<double> e = EnergyEnvelope(s, lowPassHz, window);
    std::vector<BeatHit> hits;
    for (std::size_t b = 0; b < beats; ++b) {
        const double t = static_cast<double>(b) * secondsPerBeat;
        const std::size_t lo = FrameAt(s, std::max(0.0, t - secondsPerBeat / 8));
        const std::size_t hi = std::min(e.size(), FrameAt(s, t + secondsPerBeat / 8));
        const auto peak = std::max_element(e.begin() + lo, e.begin() + hi);
        auto onset = e.begin() + lo;
        while (onset < peak && *onset < *peak / 2) ++onset;
        hits.push_back({static_cast<double>(peak - e.begin()) / s.sampleRate - t,
                        static_cast<double>(onset - e.begin()) / s.sampleRate - t});
    }
    return hits;
}

}  // namespace musictest
