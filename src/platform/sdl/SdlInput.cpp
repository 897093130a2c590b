#include "platform/sdl/SdlInput.h"

namespace {
// Keys by SDL's own names ("Space", "Escape", "Return", "P"), the names the
// game and replays use.
std::string_view KeyNameOf(SDL_Keycode k) {
    const char* n = SDL_GetKeyName(k);
    return n ? n : "";
}
}  // namespace

void SdlInput::Press(std::int64_t holder, Input& input, const Vec2* pos) {
    if (m_holders.count(holder)) return;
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
    if (!m_holders.erase(holder)) return;
    if (m_holders.empty()) input.ReleasePointer(m_last);
}

void SdlInput::ReleaseAll(Input& input) {
    if (m_holders.empty()) return;
    m_holders.clear();
    m_hasPrimaryFinger = false;
    input.ReleasePointer(m_last);
}

WindowAction SdlInput::Handle(const SDL_Event& e, Input& input, Vec2 win) {
    switch (e.type) {
        case SDL_QUIT:
            return WindowAction::Quit;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return WindowAction::Quit;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll(input);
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
                m_last = p;
                Release(kMouse, input);
            }
            return WindowAction::None;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            Vec2 p{e.tfinger.x * win.x, e.tfinger.y * win.y};
            std::int64_t id = static_cast<std::int64_t>(e.tfinger.fingerId);
            // Keep finger ids apart from the mouse and keys (SDL ids are >= 0 in
            // practice; negative ones are folded up).
            std::int64_t holder = id >= 0 ? id : kUp - 1 + id;
            if (e.type == SDL_FINGERDOWN) {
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
            if (k == SDLK_q && (mod & KMOD_CTRL)) return WindowAction::Quit;
            if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (mod & KMOD_ALT))
                return e.key.repeat ? WindowAction::None : WindowAction::ToggleFullscreen;
            if (e.key.repeat) return WindowAction::None;
            input.PressKey(KeyNameOf(k));
            if (k == SDLK_SPACE) Press(kSpace, input, nullptr);
            if (k == SDLK_UP) Press(kUp, input, nullptr);
            if (k == SDLK_F1) return WindowAction::ToggleDebugDraw;
            if (k == SDLK_F11) return WindowAction::ToggleFullscreen;
            if (k == SDLK_F12) return WindowAction::Screenshot;
            return WindowAction::None;
        }
        case SDL_KEYUP:
            input.ReleaseKey(KeyNameOf(e.key.keysym.sym));
            if (e.key.keysym.sym == SDLK_SPACE) Release(kSpace, input);
            if (e.key.keysym.sym == SDLK_UP) Release(kUp, input);
            return WindowAction::None;
        default:
            return WindowAction::None;
    }
}
