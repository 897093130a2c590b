// Runs the World in a desktop window: SDL2 events in, OpenGL frames out,
// music on the sound card. The caller has loaded the start scene; the run
// ends when the window closes (or Ctrl+Q), the world asks to quit, `stop` is
// set, or `frames` frames have run.
//
// Keys: F1 debug drawing, F11 or Alt+Enter fullscreen, F12 screenshot into
// the current folder, Ctrl+Q quit. The jump keys (Space and Up unless bound
// otherwise) and a gamepad's A tap like the mouse. The game's display request
// (fullscreen, vsync, frame cap) is applied when it changes.
#pragma once

#include <atomic>
#include <string>

class World;
class WindowOverlay;

// Where a real-time run reads the time and waits between frames; tests give
// one of their own, so pacing is seen without waiting on a real clock.
class WindowClock {
public:
    virtual ~WindowClock() = default;
    virtual double Now() = 0;  // seconds
    virtual void Wait(double seconds) = 0;
};

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    // With a path, `frames` frames (1 if neither it nor `steps` is given) run
    // on the fixed frame period, the last is written there as a PNG, and the
    // run returns. Without a display (and with SDL_VIDEODRIVER unset) the
    // frames are drawn off screen.
    std::string screenshotPath;
    int frames = -1;
    // Ends the run (with its screenshot) once the world has run this many
    // steps in all; -1: no such limit.
    long long steps = -1;
    // A fixed frame period in seconds on a virtual clock (0: real time; 1/60 for
    // screenshots). Fixed-step runs play no sound, like headless ones, so
    // they are repeatable.
    double fixedDt = 0;
    // Drawn over every frame, with the first look at every event.
    WindowOverlay* overlay = nullptr;
    // Start with the F1 debug drawing on.
    bool debugDrawing = false;
    // Set by a signal handler to end the run cleanly.
    const std::atomic<bool>* stop = nullptr;
    // Null: SDL's performance counter and SDL_Delay.
    WindowClock* clock = nullptr;
};

// Exit codes besides the world's own.
constexpr int kExitNoDisplay = 3;         // no display to open a window on
constexpr int kExitNoOpenGL = 4;          // a window, but no OpenGL 3.3
constexpr int kExitScreenshotFailed = 5;  // the PNG could not be written

// Returns the world's exit code, 0 after a screenshot, or one of the above
// (after printing why to stderr).
int RunWindowed(World& world, const WindowOptions& options);
