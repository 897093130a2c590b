/*
 * Asks the X server for the window's attributes through the display and window handles SDL
 * reports, and returns false if either query fails or a side is not positive.
 */
#include "platform/sdl/X11Size.h"

#include <SDL.h>

#if defined(HOPBEAT_HAS_X11)
#include <SDL_syswm.h>
// Last: Xlib's macros (None, Bool, Status) must not reach other code.
#include <X11/Xlib.h>
#endif

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
#if defined(HOPBEAT_HAS_X11)
    if (!window) return false;
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
    width = a.width;
    height = a.height;
    return width > 0 && height > 0;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}
