#include "musicsynth/Synthesiser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "musicsynth/Arrangement.h"
#include "musicsynth/DecayCurve.h"
#include "musicsynth/PingPongDelay.h"
#include "musicsynth/Reverb.h"
#include "musicsynth/Rng.h"
#include "musicsynth/Voice.h"

namespace musicsynth {
namespace {
// Ducking pulls down this fast at each trigger; an instant drop would click.
constexpr double kDuckAttack = 0.005;

std::size_t FrameOf(double beat, const Recipe& r) {
    return static_cast<std::size_t>(std::llround(beat * r.SecondsPerBeat() * r.sampleRate));
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// How far down the ducked tracks are pulled at each frame, 0 to 1.
std::vector<float> DuckShape(const Recipe& r, std::size_t frames) {
    std::vector<float> shape;
    if (!r.sidechain.track) return shape;
    shape.assign(frames, 0.0f);
    const std::size_t attack = std::max<std::size_t>(1, std::llround(kDuckAttack * r.sampleRate));
    const std::size_t release = std::llround(r.sidechain.release * r.sampleRate);
    for (const Arrangement::Event& e : Arrangement::Notes(r, r.tracks[*r.sidechain.track])) {
        const std::size_t at = FrameOf(e.beat, r);
        DecayCurve fall(r.sidechain.release, r.sampleRate);
        for (std::size_t i = 0; i < attack + release && at + i < frames; ++i) {
            const double v = i < attack ? static_cast<double>(i) / attack : fall.Next();
            shape[at + i] = std::max(shape[at + i], static_cast<float>(v));
        }
    }
    return shape;
}

// The reverb and the delay, fed from their sends, added to the mix.
void AddEffectReturns(const Recipe& r, const std::vector<float>& reverbSend, const std::vector<float>& delaySend,
                      std::vector<float>& mix) {
    Reverb reverb(r.reverb, r.sampleRate);
    PingPongDelay delay(r.delay, r.SecondsPerBeat(), r.sampleRate);
    for (std::size_t f = 0; f < reverbSend.size(); ++f) {
        float l, rr;
        reverb.Process(reverbSend[f], l, rr);
        mix[2 * f] += l;
        mix[2 * f + 1] += rr;
        delay.Process(delaySend[f], l, rr);
        mix[2 * f] += l;
        mix[2 * f + 1] += rr;
    }
}

// The stereo mix made into the finished sound: the recipe's channels, the
// fade at the end, the drive, and the peak brought to the recipe's level.
Sound Master(const Recipe& r, std::vector<float> mix) {
    const std::size_t frames = mix.size() / 2;
    Sound out;
    out.sampleRate = r.sampleRate;
    out.channels = r.channels;
    if (r.channels == 1) {
        out.samples.resize(frames);
        for (std::size_t f = 0; f < frames; ++f) out.samples[f] = 0.5f * (mix[2 * f] + mix[2 * f + 1]);
    } else {
        out.samples = std::move(mix);
    }

    // The ending fades so that notes still ringing do not stop with a click.
    const std::size_t fade = std::min(frames, static_cast<std::size_t>(std::llround(r.fadeOut * r.sampleRate)));
    for (std::size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        for (int c = 0; c < r.channels; ++c) out.samples[(frames - 1 - i) * r.channels + c] *= g;
    }

    float peak = Peak(out.samples);
    if (peak > 0 && r.driveDb > 0) {
        // Rounds off the loudest peaks (mostly the kick) so that the rest of
        // the mix can sit louder under the same peak level.
        const double drive = std::pow(10.0, r.driveDb / 20);
        const double norm = 1 / std::tanh(drive);
        for (float& s : out.samples) s = static_cast<float>(std::tanh(drive * s / peak) * norm);
        peak = Peak(out.samples);
    }
    if (peak > 0) {
        const double scale = std::pow(10.0, r.peakDb / 20) / peak;
        // The clamp only catches the last bit of rounding at a 0 dB peak.
        for (float& s : out.samples) s = static_cast<float>(std::clamp(s * scale, -1.0, 1.0));
    }
    return out;
}
}  // namespace

Sound Synthesiser::Render(const Recipe& r) {
    const std::size_t frames = r.Frames();
    std::vector<float> mix(2 * frames, 0.0f), track(2 * frames);
    std::vector<float> reverbSend(frames, 0.0f), delaySend(frames, 0.0f);
    const std::vector<float> duck = DuckShape(r, frames);

    for (std::size_t ti = 0; ti < r.tracks.size(); ++ti) {
        const Recipe::Track& t = r.tracks[ti];
        std::fill(track.begin(), track.end(), 0.0f);
        const std::vector<Arrangement::Event> events = Arrangement::Notes(r, t);
        for (std::size_t ei = 0; ei < events.size(); ++ei) {
            const Arrangement::Event& e = events[ei];
            for (std::size_t li = 0; li < t.instrument.layers.size(); ++li) {
                const std::uint64_t seed = Rng::Combine({r.seed, ti, ei, li});
                Voice(t.instrument.layers[li], e.key, e.velocity, e.length * r.SecondsPerBeat(), r.sampleRate, seed)
                    .AddTo(track, FrameOf(e.beat, r));
            }
        }
        const double angle = (t.pan + 1) * std::numbers::pi / 4;
        const float left = static_cast<float>(t.gain * std::cos(angle) * std::numbers::sqrt2);
        const float right = static_cast<float>(t.gain * std::sin(angle) * std::numbers::sqrt2);
        const bool ducked = t.duck > 0 && !duck.empty();
        for (std::size_t f = 0; f < frames; ++f) {
            const float g = ducked ? 1.0f - static_cast<float>(t.duck) * duck[f] : 1.0f;
            const float l = track[2 * f] * left * g;
            const float rr = track[2 * f + 1] * right * g;
            mix[2 * f] += l;
            mix[2 * f + 1] += rr;
            const float mid = 0.5f * (l + rr);
            reverbSend[f] += mid * static_cast<float>(t.reverb);
            delaySend[f] += mid * static_cast<float>(t.delay);
        }
    }

    AddEffectReturns(r, reverbSend, delaySend, mix);
    return Master(r, std::move(mix));
}

}  // namespace musicsynth
