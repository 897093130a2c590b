// The run against its music over a three-minute level: a simulated sound card
// whose clock runs a little off the system's and whose callbacks jitter by
// ±5 ms, heard through AudioClock, steering the step clock at 60 frames a
// second (with frame jitter too). Reports how far the run drifts from the
// music between the start and the end of the level, beside the 2 ms goal;
// "free" is the same run with no steering, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/StepClock.h"
#include "platform/audio/AudioClock.h"

namespace {
constexpr double kGoalMs = 2.0;

struct Result {
    double driftMs = 0;     // mean offset over the last 10 s minus over the first 10 s
    double maxErrorMs = 0;  // largest offset from its mean, frame by frame
};

Result RunLevel(bool steer, double deviceSkew, std::uint64_t seed) {
    constexpr int kRate = 48000, kBuffer = 1024;
    constexpr double kLevel = 180.0, kJitter = 0.005, kFrameJitter = 0.001;
    const double rate = kRate * (1 + deviceSkew);  // the card's true rate, in system time
    const double period = kBuffer / rate;
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> callbackStray(-kJitter, kJitter), frameStray(-kFrameJitter, kFrameJitter);

    AudioClock audio;
    StepClock clock;
    const double start = 1.0;  // the music starts at system time 1 s, at game time 0
    audio.Start(0, kRate, start);
    clock.Restart(start);
    double game = 0;
    long long callback = 0;
    double nextCallback = start + 0.001;
    std::vector<double> offsets;
    std::vector<double> times;
    for (long long frame = 1;; ++frame) {
        double now = start + frame / 60.0 + frameStray(random);
        while (nextCallback <= now) {
            audio.OnFill(callback * kBuffer, kBuffer, nextCallback);
            ++callback;
            nextCallback = std::max(nextCallback + 1e-4, start + 0.001 + callback * period + callbackStray(random));
        }
        MusicReading m{1, audio.Heard(now), 0, 0};
        game += clock.Advance(now, game, 1, steer ? &m : nullptr) * StepClock::kStep;
        // What the listener truly hears now: the card plays one buffer late.
        double heard = std::max(0.0, (now - start - 0.001) * rate / kRate - static_cast<double>(kBuffer) / kRate);
        double run = game + clock.owed();
        if (now - start > 2.0) {
            offsets.push_back(run - heard);
            times.push_back(now - start);
        }
        if (now - start > kLevel) break;
    }
    auto mean = [&](double from, double to) {
        double sum = 0;
        int n = 0;
        for (std::size_t i = 0; i < offsets.size(); ++i)
            if (times[i] >= from && times[i] < to) {
                sum += offsets[i];
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    Result r;
    double early = mean(2.0, 12.0), late = mean(kLevel - 10, kLevel + 1);
    r.driftMs = std::fabs(late - early) * 1000;
    double all = mean(0, kLevel + 1);
    for (double o : offsets) r.maxErrorMs = std::max(r.maxErrorMs, std::fabs(o - all) * 1000);
    return r;
}

void Report(benchmark::State& state, bool steer) {
    const double skew = static_cast<double>(state.range(0)) * 1e-6;  // parts per million
    // The worst of the runs (each with its own jitter) is reported.
    Result r;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        Result one = RunLevel(steer, skew, seed++);
        benchmark::DoNotOptimize(one);
        r.driftMs = std::max(r.driftMs, one.driftMs);
        r.maxErrorMs = std::max(r.maxErrorMs, one.maxErrorMs);
    }
    state.counters["drift_ms"] = r.driftMs;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["max_error_ms"] = r.maxErrorMs;
    std::printf("%s, card %+lld ppm: drift %.3f ms over 3 min (goal <= %.1f ms), frame error up to %.2f ms\n",
                steer ? "music clock" : "free clock ", static_cast<long long>(state.range(0)), r.driftMs, kGoalMs,
                r.maxErrorMs);
}

void BM_MusicClockDrift(benchmark::State& state) { Report(state, true); }
void BM_FreeClockDrift(benchmark::State& state) { Report(state, false); }
}  // namespace

BENCHMARK(BM_MusicClockDrift)->Arg(50)->Arg(-300)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FreeClockDrift)->Arg(50)->Arg(-300)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
