#include "platform/Input.h"

void Input::BeginFrame() {
    m_down = m_up = m_consumed = false;
    m_keysDown.clear();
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
