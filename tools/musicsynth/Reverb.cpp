/*
 * Turns a mono input into a stereo tail, one sample per call. The constructor sizes the delay
 * lines for the sample rate and derives the gains; Process then sends the same scaled input
 * through Run for each side and blends the two results. The delay lines carry over between calls,
 * so samples must arrive in order.
 */
#include "musicsynth/Reverb.h"

#include <cmath>

namespace musicsynth {
namespace {
constexpr int kCombTunings[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPassTunings[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputGain = 0.015f;
constexpr float kWetScale = 3.0f;

// The tunings are in samples at 44.1 kHz.
std::size_t Scaled(int samples, int sampleRate) {
    // At 48 kHz a tuning of 1116 becomes 1215 samples. The floor of 1 keeps each buffer non-empty,
    // since Run indexes before it wraps.
    return static_cast<std::size_t>(std::max(1L, std::lround(samples * (sampleRate / 44100.0))));
}
}  // namespace

// A size of 0 to 1 gives a feedback of 0.7 to 0.98, below 1 so that the tail decays. Width 1 gives
// wet gains of 3 and 0, width 0 gives 1.5 and 1.5, which is mono.
Reverb::Reverb(const Recipe::Reverb& s, int sampleRate)
    : m_feedback(static_cast<float>(0.7 + 0.28 * s.size)),
      m_damp(static_cast<float>(0.4 * s.damping)),
      m_wet1(static_cast<float>(kWetScale * (s.width / 2 + 0.5))),
      m_wet2(static_cast<float>(kWetScale * ((1 - s.width) / 2))) {
    for (int i = 0; i < 8; ++i) {
        m_left.combs[i].buffer.assign(Scaled(kCombTunings[i], sampleRate), 0.0f);
        m_right.combs[i].buffer.assign(Scaled(kCombTunings[i] + kStereoSpread, sampleRate), 0.0f);
    }
    for (int i = 0; i < 4; ++i) {
        m_left.allPasses[i].buffer.assign(Scaled(kAllPassTunings[i], sampleRate), 0.0f);
        m_right.allPasses[i].buffer.assign(Scaled(kAllPassTunings[i] + kStereoSpread, sampleRate), 0.0f);
    }
}

float Reverb::Run(Side& side, float in) {
    float out = 0;
    for (Comb& c : side.combs) {
        const float y = c.buffer[c.at];
        // A one-pole low-pass inside the loop: high frequencies lose more on each pass and die
        // first.
        c.store = y * (1 - m_damp) + c.store * m_damp;
        // Keep a dying tail out of the slow denormal range.
        if (std::abs(c.store) < 1e-20f) c.store = 0;
        c.buffer[c.at] = in + c.store * m_feedback;
        if (++c.at == c.buffer.size()) c.at = 0;
        out += y;
    }
    for (AllPass& a : side.allPasses) {
        const float y = a.buffer[a.at];
        a.buffer[a.at] = out + y * 0.5f;
        if (++a.at == a.buffer.size()) a.at = 0;
        out = y - out;
    }
    return out;
}

void Reverb::Process(float in, float& left, float& right) {
    const float x = in * kInputGain;
    const float l = Run(m_left, x);
    const float r = Run(m_right, x);
    left = l * m_wet1 + r * m_wet2;
    right = r * m_wet1 + l * m_wet2;
}

}  // namespace musicsynth
