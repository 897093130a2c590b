// The game's window and its OpenGL 3.3 core context. Owns SDL's video
// subsystem for its lifetime, so it can be opened and closed more than once
// in a process (tests, benchmarks).
#pragma once

#include <SDL.h>

#include <string>

#include "platform/Math.h"

class SdlWindow {
public:
    enum class OpenResult { Ok, NoDisplay, NoOpenGL };

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // `error` gets a message fit for the player when it fails. With
    // `offscreenFallback`, no display means drawing off screen instead (for
    // screenshots), unless SDL_VIDEODRIVER names a driver.
    OpenResult Open(const std::string& title, int width, int height, bool fullscreen, bool vsync, std::string* error,
                    bool offscreenFallback = false);
    void Close();
    bool isOpen() const { return m_window != nullptr; }

    // Size in the units of mouse events (points on a high-DPI screen).
    Vec2 windowSize() const;
    // Size of the framebuffer in pixels.
    void DrawableSize(int& width, int& height) const;
    bool minimized() const;
    void SetFullscreen(bool on);
    bool fullscreen() const;
    void Swap();
    // True when swaps wait for the display (else the runner paces frames).
    bool vsync() const { return m_vsync; }
    // Refresh rate of the window's display, 60 when unknown.
    int refreshRate() const;
    std::string driver() const;
    std::string glRenderer() const;
    SDL_Window* sdl() const { return m_window; }
    void* glContext() const { return m_context; }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_videoInit = false;
    bool m_vsync = false;
};
