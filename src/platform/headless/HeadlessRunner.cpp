#include "platform/headless/HeadlessRunner.h"

#include <algorithm>

#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"

namespace {
std::atomic<long long> g_frame{0};

Vec2 CanvasToWindow(World& world, Vec2 canvasPos) {
    Vec2 win = world.input().windowSize();
    if (Canvas* c = world.FindObjectOfType<Canvas>()) return c->CanvasToWindow(canvasPos, win);
    Canvas fallback;
    return fallback.CanvasToWindow(canvasPos, win);
}
}  // namespace

long long HeadlessRunner::CurrentFrame() { return g_frame; }

int HeadlessRunner::Run(World& world, const HeadlessOptions& o) {
    world.input().SetWindowSize(o.windowSize);
    world.scenes().SetWaitForBackgroundLoads(true);
    double dt = o.replay ? o.replay->dt : o.dt;
    long long last = o.replay ? o.replay->endFrame : o.frames;
    if (o.replay && o.frames >= 0) last = std::min(last, o.frames);
    std::size_t next = 0;
    bool releasePending = false;
    Vec2 releaseAt;
    for (long long frame = 1; last < 0 || frame <= last; ++frame) {
        if (world.quitRequested() || (o.stop && *o.stop)) break;
        g_frame = frame;
        Input& in = world.input();
        if (releasePending) {
            in.ReleasePointer(releaseAt);
            releasePending = false;
        }
        if (o.replay && next < o.replay->presses.size() && o.replay->presses[next].frame == frame) {
            const ReplayPress& p = o.replay->presses[next++];
            if (!p.key.empty()) {
                in.PressNamedKey(p.key);
                // As in the window: a jump key also presses the pointer.
                if (in.IsJumpKey(p.key)) {
                    in.PressPointerNoPosition();
                    releaseAt = in.pointerPosition();
                }
            } else if (p.canvas) {
                releaseAt = CanvasToWindow(world, *p.canvas);
                in.PressPointer(releaseAt);
            } else {
                in.PressPointerNoPosition();
                releaseAt = in.pointerPosition();
            }
            releasePending = p.key.empty() || in.IsJumpKey(p.key);
        }
        world.Step(dt);
    }
    return world.exitCode();
}
