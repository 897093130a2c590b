/*
 * Renders one layer of a note by adding it into a shared stereo buffer. AddTo first sets up the
 * oscillators with their detuning and pan gains, then for each frame sums them per side, filters
 * each side and applies the envelope. Pitch and cutoff are refreshed only on control steps and
 * held in between. AddTo is const and builds its state afresh, so equal arguments add the same
 * samples.
 */
#include "musicsynth/Voice.h"

#include <cmath>
#include <numbers>

#include "musicsynth/DecayCurve.h"
#include "musicsynth/Envelope.h"
#include "musicsynth/NoteName.h"
#include "musicsynth/Oscillator.h"
#include "musicsynth/Rng.h"
#include "musicsynth/StateVariableFilter.h"

namespace musicsynth {
namespace {
// Pitch and filter sweeps move in steps this many samples apart: fine enough
// to be heard as smooth, coarse enough that the sums stay cheap.
constexpr std::size_t kControlStep = 16;
constexpr double kMiddleC = 261.6255653005986;
}  // namespace

// The layer is held by reference, so it must outlive the voice.
Voice::Voice(const Recipe::Layer& layer, int key, double velocity, double gateSeconds, int sampleRate,
             std::uint64_t seed)
    : m_layer(layer),
      m_key(key),
      m_velocity(velocity),
      m_gateSeconds(gateSeconds),
      m_sampleRate(sampleRate),
      m_seed(seed) {}

void Voice::AddTo(std::vector<float>& stereo, std::size_t start) const {
    const Recipe::Layer& l = m_layer;
    const std::size_t frames = stereo.size() / 2;
    if (start >= frames) return;

    Rng rng(m_seed);
    const int n = l.voices;
    std::vector<Oscillator> oscillators;
    std::vector<double> ratio(n), gainLeft(n), gainRight(n);
    // Scattered voices add in power rather than amplitude, so four voices at half gain each come
    // out about as loud as one.
    const double voiceGain = 1 / std::sqrt(static_cast<double>(n));
    for (int i = 0; i < n; ++i) {
        // Three voices sit at -1, 0 and 1. The single voice is a separate case because n - 1 would
        // divide by zero.
        const double position = n == 1 ? 0 : 2.0 * i / (n - 1) - 1;  // -1 to 1 across the stack
        ratio[i] = std::exp2(l.detune * position / 1200);
        // Equal power, scaled so that the middle is 1 on both sides.
        const double angle = (l.spread * position + 1) * std::numbers::pi / 4;
        gainLeft[i] = std::cos(angle) * std::numbers::sqrt2 * voiceGain;
        gainRight[i] = std::sin(angle) * std::numbers::sqrt2 * voiceGain;
        // A lone voice starts at phase 0 so that drums hit at once; a stack
        // starts scattered so that it does not sum into one loud spike.
        const double phase = n == 1 ? 0 : rng.Uniform();
        // The order of draws, phase before oscillator seed, is part of what a recipe's seed
        // reproduces; changing it changes the rendered samples.
        oscillators.emplace_back(l.wave, l.pulseWidth, phase, rng.Next());
    }

    const double base = NoteName::Frequency(m_key + l.tune);
    // A keyTrack of 0 leaves the cutoff alone; 1 makes it follow the pitch, doubling an octave
    // above middle C.
    const double keyScale = std::pow(base / kMiddleC, l.filter.keyTrack);
    Envelope envelope(l.envelope, m_gateSeconds, m_sampleRate);
    StateVariableFilter left, right;
    StateVariableFilter::Coefficients coefficients;
    std::vector<double> increment(n);
    const double amplitude = l.level * m_velocity;

    for (std::size_t i = 0; start + i < frames && !envelope.Done(); ++i) {
        // Frame 0 is a control step, so the increments and coefficients are set before their first
        // use.
        if (i % kControlStep == 0) {
            const double t = static_cast<double>(i) / m_sampleRate;
            double semitones = l.sweepSemitones * DecayCurve::At(t, l.sweepTime);
            if (l.vibratoCents > 0) {
                // Vibrato fades in: with a delay of 0.5 s it is at half depth after 0.25 s.
                const double depth = l.vibratoDelay > 0 ? std::min(1.0, t / l.vibratoDelay) : 1.0;
                semitones += depth * l.vibratoCents / 100 * std::sin(2 * std::numbers::pi * l.vibratoRate * t);
            }
            const double frequency = base * std::exp2(semitones / 12);
            // Increments are in cycles per sample; the cap keeps the fundamental below half the
            // sample rate.
            for (int v = 0; v < n; ++v) increment[v] = std::min(0.45, frequency * ratio[v] / m_sampleRate);
            if (l.filter.type != Recipe::FilterType::None) {
                // The filter envelope counts in octaves: an amount of 2 starts the cutoff at four
                // times its resting value if the curve begins at 1.
                const double cutoff =
                    l.filter.cutoff * keyScale * std::exp2(l.filter.envelope * DecayCurve::At(t, l.filter.decay));
                coefficients = StateVariableFilter::Compute(l.filter.type, cutoff, l.filter.resonance, m_sampleRate);
            }
        }
        double sumLeft = 0, sumRight = 0;
        for (int v = 0; v < n; ++v) {
            const double s = oscillators[v].Next(increment[v]);
            sumLeft += s * gainLeft[v];
            sumRight += s * gainRight[v];
        }
        const double a = envelope.Next() * amplitude;
        const std::size_t at = 2 * (start + i);
        stereo[at] += static_cast<float>(a * left.Process(static_cast<float>(sumLeft), coefficients));
        stereo[at + 1] += static_cast<float>(a * right.Process(static_cast<float>(sumRight), coefficients));
    }
}

}  // namespace musicsynth
