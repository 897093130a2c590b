// The size an X11 window really has on screen. Where nothing honours a
// fullscreen request (an X server with no window manager), SDL goes on
// believing the size it asked for while the window keeps its old one.
#pragma once

struct SDL_Window;

// False where the window is not an X11 one (Wayland, off screen) or this
// build has no X11.
bool X11WindowSize(SDL_Window* window, int& width, int& height);
