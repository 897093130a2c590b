// Input for the simulation steps. Every press (mouse, touch, keys, gamepad)
// goes through one queue: the backend queues events stamped with their event
// time or with the step they belong to, and each step takes the events that
// happened in it. The UI phase of a step may consume a press that hit a
// button, so it is not also a tap.
//
// A second press of the pointer (or of one key) that falls into a step already
// holding one waits for the next step, so quick drumming never loses a tap.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

enum class Key { Space, Up, Escape, Enter, F1, F11, F12, Q, R, Other };

struct InputEvent {
    enum class Kind : std::uint8_t { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp };
    Kind kind = Kind::PointerDown;
    // Keys by name: "Space", "Escape", "P", "Return", "pad:start".
    std::string key;
    // Pointer events: a position in window pixels (top-left origin), or a
    // point on the UI's reference canvas (replays), or neither (a tap).
    std::optional<Vec2> window;
    std::optional<Vec2> canvas;
    // The step it belongs to (World::stepNumber numbering); 0 for the next
    // step that runs. A timed event gets its step when the frame runs.
    long long step = 0;
    std::optional<double> time;
};

class Input {
public:
    // --- backend side
    // Events queued from here on carry this event time (seconds on the clock
    // the runner gives World::Frame); cleared, they belong to the next step.
    void SetEventTime(std::optional<double> time) { m_eventTime = time; }
    void Queue(InputEvent e);
    // A press of the primary pointer (left button, first touch, Space/Up) at a
    // position in window pixels, or with no position.
    void PressPointer(Vec2 windowPos);
    void PressPointerNoPosition();
    void ReleasePointer(Vec2 windowPos);
    void MovePointer(Vec2 windowPos);
    void PressKey(std::string_view name);
    void ReleaseKey(std::string_view name);
    void PressKey(Key k) { PressKey(KeyName(k)); }
    void SetWindowSize(Vec2 size) { m_windowSize = size; }
    static std::string_view KeyName(Key k);
    // The window lost the keyboard focus: a key of its own, so replays keep it.
    static constexpr std::string_view kFocusLost = "window:focus-lost";
    // The mouse wheel, a notch at a time (positive away from the player):
    // keys of their own, so replays keep them.
    static constexpr std::string_view kWheelUp = "wheel:up", kWheelDown = "wheel:down";
    void TurnWheel(int notches) {
        for (; notches > 0; --notches) {
            PressKey(kWheelUp);
            ReleaseKey(kWheelUp);
        }
        for (; notches < 0; ++notches) {
            PressKey(kWheelDown);
            ReleaseKey(kWheelDown);
        }
    }
    void LoseFocus() {
        PressKey(kFocusLost);
        ReleaseKey(kFocusLost);
    }
    // Keys (by name) that press the primary pointer, as Space and Up do by
    // default; the player's settings may bind others. The pad's A always
    // does. The queue itself turns them into taps as it applies them, so a
    // window run and its replay played headless tap alike.
    static constexpr std::string_view kPadJump = "pad:a";
    void SetJumpKeys(std::vector<std::string> names) { m_jumpKeys = std::move(names); }
    bool IsJumpKey(std::string_view name) const { return name == kPadJump || Has(m_jumpKeys, name); }
    const std::vector<std::string>& jumpKeys() const { return m_jumpKeys; }

    // --- the world's side, at the start of each step
    // Gives each timed event its step through `stepOf(time)`.
    template <class F>
    void StampTimes(F&& stepOf) {
        for (InputEvent& e : m_queue)
            if (e.time) {
                e.step = stepOf(*e.time);
                e.time.reset();
            }
    }
    // Clears the last step's presses and moves this step's events into `due`
    // (in order, up to a second press that must wait).
    void TakeDue(long long step, std::vector<InputEvent>& due);
    // Applies one event taken by TakeDue (positions already in window pixels).
    void Apply(const InputEvent& e);
    void ClearQueue() { m_queue.clear(); }

    // --- UI side
    void ConsumePointerDown() { m_consumed = true; }

    // --- game side
    // The primary pointer went down this step and no UI element took it.
    bool GetPointerDown() const { return m_down && !m_consumed; }
    // Went down this step, whether or not the UI took it.
    bool PointerDownRaw() const { return m_down; }
    bool PointerUpThisFrame() const { return m_up; }
    bool PointerHeld() const { return m_held; }
    bool HasPointerPosition() const { return m_hasPos; }
    Vec2 pointerPosition() const { return m_pos; }
    Vec2 windowSize() const { return m_windowSize; }
    // The named key went down (up) in this step; KeyHeld: it is down now.
    bool KeyDown(std::string_view name) const;
    bool KeyUp(std::string_view name) const;
    bool KeyHeld(std::string_view name) const;
    bool GetKeyDown(Key k) const { return KeyDown(KeyName(k)); }
    // The first key that went down in this step, or empty.
    std::string_view FirstKeyDown() const {
        return m_keysDown.empty() ? std::string_view() : std::string_view(m_keysDown.front());
    }
    bool FocusLostThisFrame() const { return KeyDown(kFocusLost); }

private:
    void QueuePointer(InputEvent::Kind kind, std::optional<Vec2> pos);
    static bool Has(const std::vector<std::string>& keys, std::string_view name);

    bool m_down = false, m_up = false, m_held = false, m_consumed = false, m_hasPos = false;
    // The pointer's own button, and the jump keys holding it down.
    bool m_pointerHeld = false;
    std::vector<std::string> m_tapKeysHeld;
    Vec2 m_pos;
    Vec2 m_windowSize{1280, 720};
    std::vector<std::string> m_keysDown, m_keysUp, m_keysHeld;
    std::vector<InputEvent> m_queue;
    std::optional<double> m_eventTime;
    std::vector<std::string> m_jumpKeys{"Space", "Up"};
};
