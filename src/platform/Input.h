// Per-frame input state filled by the backend before each frame. The UI phase
// of the frame may consume a press that hit a button, so it is not also a tap.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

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
    // A key or button by its name: the keyboard's own names ("Escape", "P",
    // "Return", "Space"), gamepad buttons as "pad:a", "pad:start", "pad:back",
    // "pad:dpup", "pad:dpdown", "pad:dpleft", "pad:dpright", "pad:x", "pad:y".
    void PressNamedKey(std::string_view name);
    // The window lost the keyboard focus this frame.
    void LoseFocus() { m_focusLost = true; }
    // Keys (by name) that press the primary pointer, as Space and Up do by default.
    void SetJumpKeys(std::vector<std::string> names) { m_jumpKeys = std::move(names); }
    bool IsJumpKey(std::string_view name) const;
    const std::vector<std::string>& jumpKeys() const { return m_jumpKeys; }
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
    // Went down this frame, by name (see PressNamedKey).
    bool GetKeyDown(std::string_view name) const;
    // The first named key that went down this frame, or empty.
    std::string_view FirstKeyDown() const { return m_namedDown.empty() ? std::string_view() : m_namedDown.front(); }
    bool FocusLostThisFrame() const { return m_focusLost; }

private:
    bool m_down = false, m_up = false, m_held = false, m_consumed = false, m_hasPos = false;
    Vec2 m_pos;
    Vec2 m_windowSize{1280, 720};
    std::set<Key> m_keysDown;
    bool m_focusLost = false;
    // Few per frame: a short list is cheaper than a set, and keeps press order.
    std::vector<std::string> m_namedDown;
    std::vector<std::string> m_jumpKeys{"Space", "Up"};
};
