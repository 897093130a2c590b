/*
 * Handle takes the SDL events one by one, passes presses, moves and keys on to Input, and returns
 * what the window itself should do for the caller to carry out. Press and Release merge the mouse
 * button and the fingers into one pointer: m_holders lists who holds it, and m_last is the place
 * reported when it is let go. Controllers are opened and closed as their events arrive, and their
 * buttons become keys named "pad:...".
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <string>

#include "platform/Log.h"

namespace {
// Keys by SDL's own names ("Space", "Escape", "Return", "P"), the names the
// game and replays use.
std::string_view KeyNameOf(SDL_Keycode k) {
    // The view points at SDL's own text, which the next SDL_GetKeyName may overwrite, so use it at
    // once.
    const char* n = SDL_GetKeyName(k);
    return n ? n : "";
}
}  // namespace

SdlInput::~SdlInput() {
    for (auto& [id, pad] : m_pads) SDL_GameControllerClose(pad);
}

void SdlInput::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    // Pads are kept by instance id because later events name them so; a device index can shift
    // when pads come and go.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (m_pads.count(id)) {
        // SDL counts opens of the same pad, so this gives back the extra one and the first stays
        // open.
        SDL_GameControllerClose(pad);  // already open: SDL reports pads present at start twice
        return;
    }
    m_pads[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
}

void SdlInput::CloseController(SDL_JoystickID id, Input& input) {
    auto it = m_pads.find(id);
    if (it == m_pads.end()) return;
    // No button-up follows once the pad is gone, so its held buttons are released here or they
    // would stay down.
    for (const std::string& name : m_padHeld[id]) input.ReleaseKey(name);
    m_padHeld.erase(id);
    SDL_GameControllerClose(it->second);
    m_pads.erase(it);
    Log::Info("gamepad disconnected");
}

void SdlInput::Press(std::int64_t holder, Input& input, const Vec2* pos) {
    if (m_holders.count(holder)) return;
    // Ends the running press before the new one. Finger A down, then B down gives press, release,
    // press; lifting A then does nothing, and lifting B gives the final release.
    if (!m_holders.empty()) input.ReleasePointer(m_last);
    m_holders.insert(holder);
    if (pos) {
        m_last = *pos;
        input.PressPointer(*pos);
    } else {
        input.PressPointerNoPosition();
    }
}

void SdlInput::Release(std::int64_t holder, Input& input) {
    // Ignores a holder that is not in the set, such as a button let go after ReleaseAll already
    // dropped it.
    if (!m_holders.erase(holder)) return;
    if (m_holders.empty()) input.ReleasePointer(m_last);
}

void SdlInput::ReleaseAll(Input& input) {
    if (m_holders.empty()) return;
    m_holders.clear();
    // A finger still on the glass no longer moves the pointer until a new touch begins.
    m_hasPrimaryFinger = false;
    input.ReleasePointer(m_last);
}

WindowAction SdlInput::Handle(const SDL_Event& e, Input& input, Vec2 win) {
    switch (e.type) {
        case SDL_QUIT:
            return WindowAction::Quit;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return WindowAction::Quit;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                ReleaseAll(input);
                input.LoseFocus();
            }
            return WindowAction::None;
        case SDL_MOUSEMOTION:
            // Touches come as finger events; SDL's mouse copies of them would
            // count every tap twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return WindowAction::None;
            m_last = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            input.MovePointer(m_last);
            return WindowAction::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return WindowAction::None;
            Vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                Press(kMouse, input, &p);
            } else {
                // The release is reported where the button came up, not at the last motion.
                m_last = p;
                Release(kMouse, input);
            }
            return WindowAction::None;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            // SDL gives reversed numbers for a flipped wheel; the sign change makes both kinds
            // alike. A flipped -5 becomes 5 and is then cut to 3.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // A touchpad sends a stream of small moves; a notch of it is enough.
            input.TurnWheel(std::clamp(notches, -3, 3));
            return WindowAction::None;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            Vec2 p{e.tfinger.x * win.x, e.tfinger.y * win.y};
            // An id of -1 becomes -1048576 - 1 = -1048577, so it cannot be mistaken for kMouse,
            // which is -1.
            std::int64_t id = static_cast<std::int64_t>(e.tfinger.fingerId);
            // Keep finger ids apart from the mouse and keys (SDL ids are >= 0 in
            // practice; negative ones are folded up).
            std::int64_t holder = id >= 0 ? id : kNegativeFinger + id;
            if (e.type == SDL_FINGERDOWN) {
                // The newest finger leads the pointer, and motion of the others is ignored. When
                // it lifts, no finger leads until the next touch, even if others are still down.
                m_primaryFinger = holder;
                m_hasPrimaryFinger = true;
                Press(holder, input, &p);
            } else if (e.type == SDL_FINGERUP) {
                if (m_hasPrimaryFinger && holder == m_primaryFinger) m_hasPrimaryFinger = false;
                m_last = p;
                Release(holder, input);
            } else if (m_hasPrimaryFinger && holder == m_primaryFinger) {
                m_last = p;
                input.MovePointer(p);
            }
            return WindowAction::None;
        }
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            Uint16 mod = e.key.keysym.mod;
            // The shortcuts return before PressKey, so Input does not see them as key presses.
            // Their key-up still reaches ReleaseKey.
            if (k == SDLK_q && (mod & KMOD_CTRL)) return WindowAction::Quit;
            if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT))
                return e.key.repeat ? WindowAction::None : WindowAction::ToggleFullscreen;
            // Drops the keyboard's auto-repeat, so holding a key is one press.
            if (e.key.repeat) return WindowAction::None;
            // A bound jump key is a tap too: Input makes it one, as it does in replays.
            input.PressKey(KeyNameOf(k));
            // These keys have gone to Input as well by now; the action comes on top.
            if (k == SDLK_F1) return WindowAction::ToggleDebugDraw;
            if (k == SDLK_F11) return WindowAction::ToggleFullscreen;
            if (k == SDLK_F12) return WindowAction::Screenshot;
            return WindowAction::None;
        }
        case SDL_KEYUP:
            input.ReleaseKey(KeyNameOf(e.key.keysym.sym));
            return WindowAction::None;
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is a device index in this event, but an instance id in the removal and
            // button events.
            OpenController(e.cdevice.which);
            return WindowAction::None;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which, input);
            return WindowAction::None;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (const char* n = SDL_GameControllerGetStringForButton(button)) {
                const std::string name = std::string("pad:") + n;
                if (down) {
                    input.PressKey(name);
                    // Kept in step with Input, so that CloseController knows what to release.
                    m_padHeld[e.cbutton.which].insert(name);
                } else {
                    input.ReleaseKey(name);
                    m_padHeld[e.cbutton.which].erase(name);
                }
            }
            return WindowAction::None;
        }
        default:
            return WindowAction::None;
    }
}
