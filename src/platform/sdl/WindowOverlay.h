// Something drawn over the game's frame that takes its own input first (a
// tool's panels). The runner calls it on its thread: Open once the window and
// its OpenGL context exist, Handle for every event (true: taken, the game
// does not see it), Draw after the scene is rendered and before the swap or
// screenshot, Close before the window goes.
#pragma once

#include <array>

union SDL_Event;
struct SDL_Window;
class World;

class WindowOverlay {
public:
    virtual ~WindowOverlay() = default;
    virtual bool Open(SDL_Window* window, void* glContext) = 0;
    virtual bool Handle(const SDL_Event& event) = 0;
    virtual void Draw(World& world, int drawWidth, int drawHeight) = 0;
    virtual void Close() = 0;
    // True once the overlay wants the run to end (its own quit, after asking).
    virtual bool QuitRequested() const { return false; }
    // Asked when the window is being closed; false keeps it open (to ask first).
    virtual bool AllowQuit() { return true; }
    // Where, in drawable pixels, the game's view shows from under the
    // overlay's panels (left, top): the renderer's debug line goes there.
    virtual std::array<int, 2> ViewCorner() const { return {0, 0}; }
};
