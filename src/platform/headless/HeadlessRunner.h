// Runs the World with no window and no sound device on a fixed time step,
// optionally driven by a replay. Deterministic: the same replay gives the same
// log every time.
#pragma once

#include <atomic>

#include "platform/headless/Replay.h"

class World;

struct HeadlessOptions {
    double dt = 1.0 / 60.0;
    // -1: until the world asks to quit (or `stop`); with a replay, stops there
    // if that comes before the replay's end.
    long long frames = -1;
    const Replay* replay = nullptr;
    // The window size the UI is laid out for (and replay presses are mapped in).
    Vec2 windowSize{1280, 720};
    const std::atomic<bool>* stop = nullptr;
};

class HeadlessRunner {
public:
    // The number of the frame being run (1 for the first); 0 before any.
    static long long CurrentFrame();
    // Returns the world's exit code (0 unless it asked to quit with another).
    static int Run(World& world, const HeadlessOptions& options);
};
