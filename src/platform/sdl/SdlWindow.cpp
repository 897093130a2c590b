/*
 * Brings up SDL's video subsystem, a window and an OpenGL context in that order, and takes them
 * down in reverse. Open() falls back to plainer setups before it gives up with a message;
 * m_videoInit, m_window and m_context record how far it got, and Close() goes by them. The size
 * queries ask SDL afresh on each call, prefer the X server's answer where RealSize() gives one,
 * and meet in layoutSize(). Swap interval and GL string calls act on the context current on the
 * calling thread, which Open() leaves set.
 */
#include "platform/sdl/SdlWindow.h"

#include <epoxy/gl.h>

#include <cstdlib>

#include "platform/sdl/X11Size.h"

namespace {
// An empty variable counts as unset, as does an empty SDL error. With DISPLAY=":0" alone, the
// message shows that value and an empty WAYLAND_DISPLAY, so a wrong setting can be told from a
// lacking one.
std::string NoDisplayMessage(const char* sdlError) {
    std::string why = sdlError && *sdlError ? sdlError : "no video driver could start";
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string env;
    if (!(display && *display) && !(wayland && *wayland))
        env = " Neither DISPLAY nor WAYLAND_DISPLAY is set.";
    else
        env = std::string(" DISPLAY=\"") + (display ? display : "") + "\", WAYLAND_DISPLAY=\"" +
              (wayland ? wayland : "") + "\".";
    return "no display to open the game window on (" + why + ")." + env +
           " Run with --headless to play without a window, or set SDL_VIDEODRIVER=offscreen to render"
           " without a display (screenshots).";
}

// Must run before SDL_CreateWindow, since the pixel format is chosen with the window. The reset
// drops what an earlier attempt asked for; `samples` of 0 asks for no multisampling.
void SetGlAttributes(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}
}  // namespace

SdlWindow::~SdlWindow() { Close(); }

SdlWindow::OpenResult SdlWindow::Open(const std::string& title, int width, int height, bool fullscreen, bool vsync,
                                      std::string* error, bool offscreenFallback) {
    // Reopening starts from nothing, so an earlier window, context and subsystem reference are not
    // leaked.
    Close();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool driverChosen = chosen && *chosen;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // Copied now, because the retry below may overwrite SDL's error text and the message
        // should give the first cause.
        std::string why = SDL_GetError();
        // A picture needs no screen: without one, and unless told which
        // driver to use, draw off screen.
        bool retried = false;
        if (offscreenFallback && !driverChosen) {
            // The hint is set for this one init and cleared right after, so a later Open() looks
            // for a real display again.
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            retried = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        }
        if (!retried) {
            if (error) *error = NoDisplayMessage(why.c_str());
            return OpenResult::NoDisplay;
        }
    }
    // SDL falls back to its invisible drivers by itself when there is no
    // display; a game nobody can see is no display at all, unless that was
    // asked for (SDL_VIDEODRIVER, or a screenshot).
    std::string picked = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && !offscreenFallback && (picked == "offscreen" || picked == "dummy")) {
        // m_videoInit is still false here, so Close() would not undo this init; it has to be done
        // by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error)
            *error = NoDisplayMessage(("only SDL's invisible \"" + picked + "\" video driver could start").c_str());
        return OpenResult::NoDisplay;
    }
    // From here on Close() gives the subsystem back, on the failure path below too.
    m_videoInit = true;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    width = width > 0 ? width : 1280;
    height = height > 0 ? height : 720;

    // Smooth edges where the driver offers them; plain where it does not.
    for (int samples : {4, 0}) {
        // Multisampling belongs to the window's pixel format, so each attempt needs its own
        // window: first 4 samples, then 0. A window whose context fails is destroyed before the
        // next try.
        SetGlAttributes(samples);
        m_window =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!m_window) continue;
        m_context = SDL_GL_CreateContext(m_window);
        if (m_context) break;
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (!m_window || !m_context) {
        // The error text and the driver name are both read before Close(), which shuts the video
        // subsystem down and with it the driver.
        std::string why = SDL_GetError();
        if (error)
            *error = "cannot create an OpenGL 3.3 core context with the \"" + driver() + "\" video driver (" + why +
                     "). The game needs OpenGL 3.3; run with --headless to play without a window.";
        Close();
        return OpenResult::NoOpenGL;
    }
    // The swap interval applies to the current context, so this comes before the vsync calls. -1
    // asks for adaptive vsync; where that is refused, 1 is tried. m_vsync turns true only if one
    // was accepted, so a refusal leaves frame pacing to the runner.
    SDL_GL_MakeCurrent(m_window, m_context);
    m_vsync = false;
    if (vsync)
        m_vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
    return OpenResult::Ok;
}

// Context first, then its window, then the subsystem both depend on. Each member is cleared as it
// goes, so a second call, or one after a half-finished Open(), does nothing more than is left to
// do.
void SdlWindow::Close() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m_videoInit = false;
}

// The outputs count only when this returns true; outside fullscreen they are not touched.
bool SdlWindow::RealSize(int& w, int& h) const {
    // Asked of the X server only while fullscreen is on: a round trip a frame.
    return m_window && fullscreen() && X11WindowSize(m_window, w, h);
}

Vec2 SdlWindow::windowSize() const {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    int rw = 0, rh = 0;
    // X11 has no scaling: its size is in window units.
    if (RealSize(rw, rh) && (rw != w || rh != h)) return {static_cast<float>(rw), static_cast<float>(rh)};
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Gives 0 by 0 without a window. Where the real size differs, the scale is taken from SDL's own
// pair: a 1280 wide window with 2560 pixels has 2 pixels per unit, so a real 1920x1080 gives
// 3840x2160. The width's scale serves for both axes, and the test for w > 0 guards the division.
void SdlWindow::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (!m_window) return;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    int w = 0, h = 0, rw = 0, rh = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    if (RealSize(rw, rh) && (rw != w || rh != h) && w > 0) {
        // What is drawn is the window as it really is, at the same pixels per unit.
        const double pixelsPerUnit = static_cast<double>(width) / w;
        width = static_cast<int>(rw * pixelsPerUnit);
        height = static_cast<int>(rh * pixelsPerUnit);
    }
}

bool SdlWindow::minimized() const { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED); }

void SdlWindow::SetFullscreen(bool on) {
    if (!m_window || on == fullscreen()) return;
    if (on) {
        // Must be read before the switch, while SDL still reports the windowed size. Both fields
        // are 0 until the first switch made here, and then leaving fullscreen sets no size.
        SDL_GetWindowSize(m_window, &m_windowedW, &m_windowedH);
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(m_window, 0);
    if (m_windowedW > 0 && m_windowedH > 0) SDL_SetWindowSize(m_window, m_windowedW, m_windowedH);
}

void SdlWindow::SetVsync(bool on) {
    if (!m_context) return;
    // Stays false when the driver refuses both intervals, even though vsync was asked for.
    m_vsync = on && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    if (!on) SDL_GL_SetSwapInterval(0);
}

Vec2 SdlWindow::layoutSize() const {
    int w = 0, h = 0;
    DrawableSize(w, h);
    return LayoutSize(windowSize(), w, h);
}

// Keeps the window's width and takes the height from the drawable's proportions. A 1280x720 window
// drawn at 1920x1200 has 2/3 unit per pixel, so the result is 1280x800. Without usable sizes the
// window's own is returned.
Vec2 SdlWindow::LayoutSize(Vec2 win, int w, int h) {
    if (w <= 0 || h <= 0 || win.x <= 0) return win;
    const float unitsPerPixel = win.x / static_cast<float>(w);
    return {win.x, static_cast<float>(h) * unitsPerPixel};
}

bool SdlWindow::fullscreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

void SdlWindow::Swap() {
    if (m_window) SDL_GL_SwapWindow(m_window);
}

int SdlWindow::refreshRate() const {
    SDL_DisplayMode mode;
    // SDL reports a rate of 0 when the display does not tell it, hence the check on the value as
    // well as on the call.
    if (m_window && SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return 60;
}

std::string SdlWindow::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

std::string SdlWindow::glRenderer() const {
    if (!m_context) return "";
    // glGetString returns null when no context is current; a "?" then stands in.
    const GLubyte* r = glGetString(GL_RENDERER);
    const GLubyte* v = glGetString(GL_VERSION);
    return std::string(r ? reinterpret_cast<const char*>(r) : "?") + ", OpenGL " +
           (v ? reinterpret_cast<const char*>(v) : "?");
}
