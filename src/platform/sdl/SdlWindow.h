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
    // Swap interval: vsync on or off, after opening.
    void SetVsync(bool on);
    // The size the UI is laid out for and pointer positions are measured in:
    // the window's size, with the proportions of what is really drawn (the
    // two disagree for a moment after a fullscreen switch, or for good
    // where nothing resizes the window).
    Vec2 layoutSize() const;
    // The same from a window size and a drawable size in pixels.
    static Vec2 LayoutSize(Vec2 window, int drawableWidth, int drawableHeight);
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
    // The size on screen where it differs from SDL's idea of it (X11 only).
    bool RealSize(int& w, int& h) const;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_videoInit = false;
    bool m_vsync = false;
    // The windowed size to go back to on leaving fullscreen (without a window
    // manager nothing else restores it).
    int m_windowedW = 0, m_windowedH = 0;
};
