// Turns SDL events into the core's Input and into requests to the window.
// The left mouse button and every finger drive the one primary pointer (keys
// and pad buttons go in by name; Input makes the jump keys and the pad's A
// taps). A new press while another is still held is a new tap (a player
// drumming two fingers must not lose beats); the pointer is released when
// the last of them lets go.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/Input.h"

enum class WindowAction { None, Quit, ToggleFullscreen, ToggleDebugDraw, Screenshot };

class SdlInput {
public:
    // Feeds one event; `windowSize` is the window's size in the units of
    // mouse positions (touch positions arrive normalised).
    WindowAction Handle(const SDL_Event& event, Input& input, Vec2 windowSize);
    // Lets go of everything held (the window lost focus).
    void ReleaseAll(Input& input);
    bool held() const { return !m_holders.empty(); }
    // Open game controllers (plugged in while running or before).
    std::size_t controllers() const { return m_pads.size(); }
    // Closes every open controller.
    ~SdlInput();

private:
    // Mouse, keys and fingers share one set; fingers by SDL id, offset to
    // stay clear of the fixed ones.
    enum : std::int64_t { kMouse = -1, kNegativeFinger = std::int64_t(-1) << 20 };
    void Press(std::int64_t holder, Input& input, const Vec2* pos);
    void Release(std::int64_t holder, Input& input);

    void OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID id, Input& input);

    std::set<std::int64_t> m_holders;
    std::map<SDL_JoystickID, SDL_GameController*> m_pads;
    // Buttons held per pad, by name, released if the pad goes away.
    std::map<SDL_JoystickID, std::set<std::string>> m_padHeld;
    std::int64_t m_primaryFinger = 0;
    bool m_hasPrimaryFinger = false;
    Vec2 m_last;
};
