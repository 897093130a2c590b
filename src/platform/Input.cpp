#include "platform/Input.h"

void Input::BeginFrame() {
    m_down = m_up = m_consumed = false;
    m_keysDown.clear();
    m_namedDown.clear();
    m_focusLost = false;
}

void Input::PressPointer(Vec2 windowPos) {
    if (!m_held) m_down = true;  // once per press
    m_held = true;
    m_hasPos = true;
    m_pos = windowPos;
}

void Input::PressPointerNoPosition() {
    if (!m_held) m_down = true;
    m_held = true;
    m_hasPos = false;
}

void Input::ReleasePointer(Vec2 windowPos) {
    m_held = false;
    m_up = true;
    m_pos = windowPos;
}

void Input::MovePointer(Vec2 windowPos) {
    m_pos = windowPos;
    m_hasPos = true;
}

void Input::PressKey(Key k) { m_keysDown.insert(k); }

void Input::PressNamedKey(std::string_view name) {
    if (!name.empty() && !GetKeyDown(name)) m_namedDown.emplace_back(name);
}

bool Input::GetKeyDown(std::string_view name) const {
    for (const std::string& k : m_namedDown)
        if (k == name) return true;
    return false;
}

bool Input::IsJumpKey(std::string_view name) const {
    for (const std::string& k : m_jumpKeys)
        if (k == name) return true;
    return false;
}
