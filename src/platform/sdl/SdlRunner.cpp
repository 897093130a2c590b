/*
 * Opens the window, renderer, optional overlay and sound, then runs the world frame by frame until
 * a limit, a quit or a stop request. Each pass polls events into the world's input, advances the
 * world, may capture the picture, swaps and waits. With fixedDt at 0 the game follows the clock
 * and the heard music; otherwise a virtual clock moves by fixedDt per pass and no sound device is
 * opened. Teardown relies on locals being destroyed in reverse order, so the order of the
 * declarations matters.
 */
#include "platform/sdl/SdlRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/Display.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/WindowOverlay.h"

namespace {
// Puts back what the run changed in the world and the audio slot, however it
// ends.
struct Restore {
    // The world outlives the run, while the onRender set below refers to locals of RunWindowed, so
    // that hook must not stay behind.
    World& world;
    std::function<void(World&)> onRender;
    AudioDevice* device;
    ~Restore() {
        world.onRender = std::move(onRender);
        AudioDevice::SetCurrent(device);
    }
};

double Seconds(Uint64 ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

struct SdlClock final : WindowClock {
    double Now() override { return Seconds(SDL_GetPerformanceCounter()); }
    // Cut to whole milliseconds: 0.0169 s waits 16 ms. `seconds` must not be negative, as the cast
    // is to an unsigned type.
    void Wait(double seconds) override { SDL_Delay(static_cast<Uint32>(seconds * 1000)); }
};

// An SDL event's time on the performance counter's clock. Events carry the
// millisecond tick they were queued at; `now`/`ticksNow` were read together.
double EventTime(const SDL_Event& e, double now, Uint32 ticksNow) {
    // With now = 12.500 s and ticksNow = 8000, an event stamped 7990 happened at 12.490 s. One
    // without a stamp, or queued after the two clocks were read, counts as now.
    Uint32 ts = e.common.timestamp;
    if (ts == 0 || ts > ticksNow) return now;
    return now - (ticksNow - ts) * 0.001;
}

std::string Overlay(double fps, const RenderStats& s, const StepClock& clock) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "F1 debug  |  %.0f fps  |  %d draw calls  |  %d meshes drawn, %d culled  |  %d particles", fps,
                  s.drawCalls, s.meshInstances, s.culled, s.particles);
    std::string text = buf;
    if (clock.locked()) {
        std::snprintf(buf, sizeof buf, "  |  music lock %+.0f ms", clock.lastError() * 1000);
        text += buf;
    }
    return text;
}
}  // namespace

int RunWindowed(World& world, const WindowOptions& o) {
    const bool shot = !o.screenshotPath.empty();
    // Zero means real time. A screenshot run without a step of its own uses 1/60 s, so its picture
    // does not depend on the machine's speed.
    const double fixedDt = o.fixedDt > 0 ? o.fixedDt : (shot ? 1.0 / 60.0 : 0.0);
    // A screenshot run with neither a frame nor a step limit takes a single frame. A negative
    // count sets no limit.
    const int frames = shot && o.frames <= 0 && o.steps < 0 ? 1 : o.frames;

    SdlWindow window;
    std::string error;
    switch (window.Open("hopbeat", o.width, o.height, o.fullscreen, fixedDt == 0, &error, shot)) {
        case SdlWindow::OpenResult::Ok:
            break;
        case SdlWindow::OpenResult::NoDisplay:
            std::fprintf(stderr, "hopbeat: %s\n", error.c_str());
            return kExitNoDisplay;
        case SdlWindow::OpenResult::NoOpenGL:
            std::fprintf(stderr, "hopbeat: %s\n", error.c_str());
            return kExitNoOpenGL;
    }
    // Gamepads are optional: without the subsystem the game plays by keys and pointer.
    const bool pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Declared before `input`, so it is destroyed after it: the controllers are closed while the
    // subsystem is still up.
    struct PadsDown {
        bool on;
        ~PadsDown() {
            if (on) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
    } padsDown{pads};
    DisplayRequest& display = DisplayRequest::Current();
    if (o.fullscreen) display.fullscreen = true;
    // A screenshot run takes the present settings as applied and touches the window only on a
    // later request. Otherwise -1 makes the first pass apply them.
    int displayVersion = shot ? display.version : -1;
    GlRenderer renderer;
    if (!renderer.Init(&error)) {
        std::fprintf(stderr, "hopbeat: the renderer cannot start on %s: %s\n", window.glRenderer().c_str(),
                     error.c_str());
        return kExitNoOpenGL;
    }

    renderer.SetDebugDrawing(o.debugDrawing);
    if (o.overlay && !o.overlay->Open(window.sdl(), window.glContext())) {
        std::fprintf(stderr, "hopbeat: the window's overlay cannot start\n");
        return kExitNoOpenGL;
    }
    // Declared after the window and the renderer, so the overlay closes while both still exist.
    struct CloseOverlay {
        WindowOverlay* o;
        ~CloseOverlay() {
            if (o) o->Close();
        }
    } closeOverlay{o.overlay};

    Restore restore{world, world.onRender, AudioDevice::Current()};
    std::unique_ptr<SdlAudioDevice> audio;
    // Only real-time runs open a device, and they go on without one if that fails.
    if (fixedDt == 0) {
        audio = SdlAudioDevice::Open(&error);
        if (audio)
            AudioDevice::SetCurrent(audio.get());
        else
            Log::Warning("audio: no sound device (" + error + "); the game runs silent");
    }

    int drawW = 0, drawH = 0;
    bool drawThisFrame = true;
    // Reads the size and drawThisFrame by reference, so the loop must set them before world.Frame.
    // The earlier hook is called even when nothing is drawn.
    world.onRender = [&, chained = restore.onRender](World& w) {
        if (drawThisFrame) renderer.Render(w, drawW, drawH);
        if (chained) chained(w);
    };

    // Every run waits for a scene's parse at the step that asked for it, so
    // the step a level appears in is the same in a window as headless, and a
    // recorded run replays exactly.
    world.scenes().SetWaitForBackgroundLoads(true);
    SdlInput input;
    SdlClock sdlClock;
    WindowClock& clock = o.clock ? *o.clock : sdlClock;
    double last = clock.Now();
    // Fixed-step runs keep a virtual clock of their own.
    double virtualNow = 0;
    // Starts on the same time line that world.Frame is given later: 0 for fixed steps, the clock's
    // reading otherwise.
    world.clock().Restart(fixedDt > 0 ? virtualNow : last);
    double fpsTime = 0;
    int fpsFrames = 0;
    int run = 0;
    int code = 0;
    bool audioLost = false;
    for (;;) {
        if ((frames >= 0 && run >= frames) || world.quitRequested() || (o.stop && *o.stop)) break;
        // Screenshot runs are left out because they stop further down, after the last step has
        // been drawn and saved.
        if (!shot && o.steps >= 0 && world.time().frameCount >= o.steps) break;

        if (display.version != displayVersion) {
            displayVersion = display.version;
            window.SetFullscreen(display.fullscreen);
            if (fixedDt == 0) window.SetVsync(display.vsync);
        }

        bool quit = false, capture = false;
        SDL_Event e;
        Vec2 win = window.layoutSize();
        const double pollNow = clock.Now();
        const Uint32 ticksNow = SDL_GetTicks();
        while (SDL_PollEvent(&e)) {
            // An event the overlay takes goes no further, neither to the game nor to the device
            // checks below.
            if (o.overlay && o.overlay->Handle(e)) continue;
            // Presses count in the step they happened in; fixed-step runs
            // give them to the next step.
            if (fixedDt == 0) world.input().SetEventTime(EventTime(e, pollNow, ticksNow));
            if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture && audio && !audioLost) {
                // Music time goes on by the clock (AudioClock), so play does too.
                audioLost = true;
                Log::Warning("audio: the sound device was lost; the game goes on silent");
            }
            // SDL also announces devices that were there from the start, so an added output
            // matters only after a loss. If Reopen fails, audioLost stays set and the next device
            // gets a try.
            if (e.type == SDL_AUDIODEVICEADDED && !e.adevice.iscapture && audio && audioLost) {
                std::string why;
                if (audio->Reopen(&why)) {
                    audioLost = false;
                    Log::Info("audio: a sound device is back; the music goes on");
                } else {
                    Log::Warning("audio: a sound device came back but cannot be opened (" + why + ")");
                }
            }
            switch (input.Handle(e, world.input(), win)) {
                case WindowAction::None:
                    break;
                case WindowAction::Quit:
                    // The overlay may refuse to quit, and then the loop goes on.
                    quit = !o.overlay || o.overlay->AllowQuit();
                    break;
                case WindowAction::ToggleFullscreen:
                    window.SetFullscreen(!window.fullscreen());
                    // Keeps the request in line with the window. A later change of vsync applies
                    // the fullscreen setting too, and would otherwise undo this toggle.
                    display.fullscreen = window.fullscreen();
                    break;
                case WindowAction::ToggleDebugDraw:
                    renderer.SetDebugDrawing(!renderer.debugDrawing());
                    break;
                case WindowAction::Screenshot:
                    // Only noted here, as this pass's frame has not been drawn yet.
                    capture = true;
                    break;
            }
        }
        // Taken back after the polling, so the last event's time does not stick to later input.
        world.input().SetEventTime(std::nullopt);
        if (quit || (o.overlay && o.overlay->QuitRequested())) break;

        // Read again rather than reusing `win`, since the events just handled may have resized the
        // window.
        world.input().SetWindowSize(window.layoutSize());
        window.DrawableSize(drawW, drawH);
        drawThisFrame = !window.minimized() && drawW > 0 && drawH > 0;

        const double now = clock.Now();
        double elapsed = now - last;
        last = now;
        if (fixedDt > 0) {
            // Moves by the same amount however long the pass took: three passes at 1/60 s make
            // 0.05 s of game time.
            virtualNow += fixedDt;
            world.Frame(virtualNow, nullptr, o.steps);
        } else {
            // Without a reading, because the device is missing or the music has ended, the world
            // is given the clock's time alone.
            std::optional<MusicReading> music = audio ? audio->Reading() : std::nullopt;
            // The player's offset: the game runs that far behind the heard music.
            if (music) music->heard -= AudioDevice::TapOffset();
            world.Frame(now, music ? &*music : nullptr, o.steps);
        }
        ++run;

        fpsTime += elapsed;
        ++fpsFrames;
        if (o.overlay) {
            const auto corner = o.overlay->ViewCorner();
            renderer.SetOverlayCorner(corner[0], corner[1]);
        }
        // Averages over at least half a second, 30 passes in 0.5 s being 60 fps; the first pass
        // shows a figure right away.
        if (fpsTime >= 0.5 || run == 1) {
            renderer.SetOverlayText(Overlay(fpsFrames / fpsTime, renderer.stats(), world.clock()));
            fpsTime = 0;
            fpsFrames = 0;
        }

        if (o.overlay && drawThisFrame) o.overlay->Draw(world, drawW, drawH);

        // The back buffer holds this frame until the swap.
        const bool lastStep = o.steps >= 0 && world.time().frameCount >= o.steps;
        // Saves the picture on the last pass, whichever limit or quit request ended the run, and
        // leaves before the swap.
        if (shot && ((frames >= 0 && run >= frames) || lastStep || world.quitRequested())) {
            if (!Screenshot::Write(o.screenshotPath, drawW, drawH, &error)) {
                std::fprintf(stderr, "hopbeat: the screenshot failed: %s\n", error.c_str());
                code = kExitScreenshotFailed;
            }
            break;
        }
        if (capture && drawThisFrame) {
            std::string name = Screenshot::FreshName();
            std::error_code ec;
            // The full path is for the log only; if it cannot be found, the bare name is logged.
            std::string full = std::filesystem::absolute(name, ec).string();
            if (Screenshot::Write(name, drawW, drawH, &error))
                Log::Info("screenshot: " + (ec ? name : full));
            else
                Log::Error("screenshot: " + error);
        }
        window.Swap();

        if (!drawThisFrame) {
            clock.Wait(0.016);  // minimised: no vsync to wait on
        } else if (fixedDt == 0) {
            // Swaps that claim to wait for the display do not always (off
            // screen, some compositors): never run faster than it refreshes.
            double period = 1.0 / window.refreshRate();
            // The longer period wins: a cap of 60 on a 144 Hz display gives 16.7 ms, while a cap
            // above the refresh rate changes nothing. Zero means no cap.
            if (display.frameCap > 0) period = std::max(period, 1.0 / display.frameCap);
            double spent = clock.Now() - now;
            // A remainder of a millisecond or less is let go, since Wait works in whole
            // milliseconds.
            if (spent < period - 0.001) clock.Wait(period - spent);
        }
    }

    if (audio) audio->Stop();
    // A failed screenshot takes precedence over the world's own exit code, which counts only if
    // the world asked to quit.
    if (code != 0) return code;
    return world.quitRequested() ? world.exitCode() : 0;
}
