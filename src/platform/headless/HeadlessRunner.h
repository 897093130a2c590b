// Runs the World with no window and no sound device, optionally driven by a
// replay. Frames come every `dt` seconds of a virtual clock (optionally
// jittered, from a seed); the simulation steps at 1/60 s whatever they are,
// so the same replay gives the same run and the same log at every rate.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Replay.h"

class World;

struct HeadlessOptions {
    // The render frame period, and how far each frame may stray from it
    // (uniformly, either way), from `seed`.
    double dt = 1.0 / 60.0;
    double dtJitter = 0;
    std::uint64_t seed = 1;
    // Steps to run: -1 until the world asks to quit (or `stop`); with a
    // replay, stops at its end if that comes first.
    long long frames = -1;
    const Replay* replay = nullptr;
    // The window size the UI is laid out for (and replay presses are mapped in).
    Vec2 windowSize{1280, 720};
    const std::atomic<bool>* stop = nullptr;
};

class HeadlessRunner {
public:
    // Returns the world's exit code (0 unless it asked to quit with another).
    // The run's steps and the replay's frames count from 1 at the call.
    static int Run(World& world, const HeadlessOptions& options);
};
