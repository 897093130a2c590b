// Per-frame input state filled by the backend before each frame. The UI phase
// of the frame may consume a press that hit a button, so it is not also a tap.
#pragma once

#include <set>

#include "platform/Math.h"

enum class Key { Space, Up, Escape, Enter, F1, F11, F12, Q, R, Other };

class Input {
public:
    // --- backend side (before World::Step)
    void BeginFrame();
    // A press of the primary pointer (left button, first touch, Space/Up) at a
    // position in window pixels (top-left origin), or with no position.
    void PressPointer(Vec2 windowPos);
    void PressPointerNoPosition();
    void ReleasePointer(Vec2 windowPos);
    void MovePointer(Vec2 windowPos);
    void PressKey(Key k);
    void SetWindowSize(Vec2 size) { m_windowSize = size; }

    // --- UI side
    void ConsumePointerDown() { m_consumed = true; }

    // --- game side
    // The primary pointer went down this frame and no UI element took it.
    bool GetPointerDown() const { return m_down && !m_consumed; }
    // Went down this frame, whether or not the UI took it.
    bool PointerDownRaw() const { return m_down; }
    bool PointerUpThisFrame() const { return m_up; }
    bool PointerHeld() const { return m_held; }
    bool HasPointerPosition() const { return m_hasPos; }
    Vec2 pointerPosition() const { return m_pos; }
    Vec2 windowSize() const { return m_windowSize; }
    bool GetKeyDown(Key k) const { return m_keysDown.count(k) > 0; }

private:
    bool m_down = false, m_up = false, m_held = false, m_consumed = false, m_hasPos = false;
    Vec2 m_pos;
    Vec2 m_windowSize{1280, 720};
    std::set<Key> m_keysDown;
};
