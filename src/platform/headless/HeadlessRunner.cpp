/*
 * Runs a world frame by frame on a made-up clock, without waiting for real time, until a frame
 * limit, a quit or a stop flag.
 */
#include "platform/headless/HeadlessRunner.h"

#include <algorithm>
#include <random>

#include "platform/SceneManager.h"
#include "platform/World.h"

int HeadlessRunner::Run(World& world, const HeadlessOptions& o) {
    world.input().SetWindowSize(o.windowSize);
    world.scenes().SetWaitForBackgroundLoads(true);
    // Limits count from the current frame: at frame 100, a run of 60 ends at 160. A negative count
    // runs without limit.
    const long long base = world.time().frameCount;
    long long last = o.replay ? o.replay->endFrame : o.frames;
    if (o.replay && o.frames >= 0) last = std::min(last, o.frames);
    const long long limit = last < 0 ? -1 : base + last;
    if (o.replay)
        for (InputEvent& e : o.replay->Events(base + 1)) world.input().Queue(std::move(e));

    std::mt19937_64 random(o.seed);
    // Jitter is at most dt, so the clock never steps back.
    const double jitter = std::clamp(o.dtJitter, 0.0, o.dt);
    std::uniform_real_distribution<double> stray(-jitter, jitter);
    double now = 0;
    world.clock().Restart(now);
    while (limit < 0 || world.time().frameCount < limit) {
        if (world.quitRequested() || (o.stop && *o.stop)) break;
        now += jitter > 0 ? o.dt + stray(random) : o.dt;
        world.Frame(now, nullptr, limit);
    }
    // Presses the run did not reach belong to it, not to whatever runs next.
    if (o.replay) world.input().ClearQueue();
    return world.exitCode();
}
