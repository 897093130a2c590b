/*
 * Turns queued pointer and key events into the input state of one step. Events wait in m_queue
 * until TakeDue clears the flags that last one step and moves out those due; Apply then folds them
 * in, one at a time. Jump keys and the pointer share one hold: m_down, m_up and m_held speak for
 * both.
 */
#include "platform/Input.h"

#include <algorithm>

std::string_view Input::KeyName(Key k) {
    switch (k) {
        case Key::Space:
            return "Space";
        case Key::Up:
            return "Up";
        case Key::Escape:
            return "Escape";
        case Key::Enter:
            return "Return";
        case Key::F1:
            return "F1";
        case Key::F11:
            return "F11";
        case Key::F12:
            return "F12";
        case Key::Q:
            return "Q";
        case Key::R:
            return "R";
        case Key::Other:
            break;
    }
    return "";
}

void Input::Queue(InputEvent e) {
    // An event with neither a time nor a step takes m_eventTime, if that is set. TakeDue passes
    // over events that carry a time, so this one stays queued as long as it does.
    if (!e.time && e.step == 0 && m_eventTime) e.time = m_eventTime;
    m_queue.push_back(std::move(e));
}

void Input::QueuePointer(InputEvent::Kind kind, std::optional<Vec2> pos) {
    InputEvent e;
    e.kind = kind;
    e.window = pos;
    Queue(std::move(e));
}

void Input::PressPointer(Vec2 windowPos) { QueuePointer(InputEvent::Kind::PointerDown, windowPos); }
void Input::PressPointerNoPosition() { QueuePointer(InputEvent::Kind::PointerDown, std::nullopt); }
void Input::ReleasePointer(Vec2 windowPos) { QueuePointer(InputEvent::Kind::PointerUp, windowPos); }
void Input::MovePointer(Vec2 windowPos) { QueuePointer(InputEvent::Kind::PointerMove, windowPos); }

void Input::PressKey(std::string_view name) {
    if (name.empty()) return;
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = name;
    Queue(std::move(e));
}

void Input::ReleaseKey(std::string_view name) {
    if (name.empty()) return;
    InputEvent e;
    e.kind = InputEvent::Kind::KeyUp;
    e.key = name;
    Queue(std::move(e));
}

bool Input::Has(const std::vector<std::string>& keys, std::string_view name) {
    return std::find(keys.begin(), keys.end(), name) != keys.end();
}

// Compacts the queue in place. With down, up, down queued for one step, the first two are taken
// and the second down, with everything after it, waits for the next call. Events with a time or a
// later step stay too, but hold nothing back.
void Input::TakeDue(long long step, std::vector<InputEvent>& due) {
    m_down = m_up = m_consumed = false;
    m_keysDown.clear();
    m_keysUp.clear();
    due.clear();
    // The queue is short (a frame's events); events of one step stay in order.
    bool pointerDown = false;
    std::vector<std::string> keysDown;  // copies: the events move on
    std::size_t kept = 0;
    bool waiting = false;
    for (std::size_t i = 0; i < m_queue.size(); ++i) {
        InputEvent& e = m_queue[i];
        bool isDue = !waiting && !e.time && e.step <= step;
        if (isDue && e.kind == InputEvent::Kind::PointerDown) {
            // Two presses in one step would merge into a single m_down, so the second is held
            // over.
            if (pointerDown) isDue = false;
            pointerDown = true;
        } else if (isDue && e.kind == InputEvent::Kind::KeyDown) {
            // The same for a key, by name: Space and Up may go down in one step, Space twice may
            // not.
            if (std::find(keysDown.begin(), keysDown.end(), e.key) != keysDown.end()) isDue = false;
            keysDown.push_back(e.key);
        }
        if (isDue) {
            due.push_back(std::move(e));
        } else {
            // Once one event waits, the ones after it wait too: order holds.
            if (!e.time && e.step <= step) waiting = true;
            if (kept != i) m_queue[kept] = std::move(e);
            ++kept;
        }
    }
    m_queue.resize(kept);
}

void Input::Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::PointerDown:
            if (!m_pointerHeld) m_down = true;  // once per press
            m_pointerHeld = true;
            m_hasPos = e.window.has_value();
            if (e.window) m_pos = *e.window;
            break;
        case InputEvent::Kind::PointerUp:
            m_pointerHeld = false;
            // While a jump key is held the shared hold goes on, so no release is raised yet.
            if (m_tapKeysHeld.empty()) m_up = true;
            if (e.window) m_pos = *e.window;
            break;
        case InputEvent::Kind::PointerMove:
            if (e.window) {
                m_pos = *e.window;
                m_hasPos = true;
            }
            break;
        case InputEvent::Kind::KeyDown:
            // A repeated KeyDown without a release enters m_keysDown again in a later step, but
            // m_tapKeysHeld stops it from raising m_down twice.
            if (!Has(m_keysDown, e.key)) m_keysDown.push_back(e.key);
            if (!Has(m_keysHeld, e.key)) m_keysHeld.push_back(e.key);
            // Ends the hold by jump keys alone; a held pointer keeps its hold, and this branch
            // then raises no m_up.
            if (e.key == kFocusLost) {
                // The keys' releases go to the window that took the focus.
                if (!m_tapKeysHeld.empty() && !m_pointerHeld) m_up = true;
                m_tapKeysHeld.clear();
            } else if (IsJumpKey(e.key) && !Has(m_tapKeysHeld, e.key)) {
                // A tap with no position, even while something else holds
                // the pointer (a key pressed during a held click still jumps).
                m_tapKeysHeld.push_back(e.key);
                m_down = true;
                m_hasPos = false;
            }
            break;
        case InputEvent::Kind::KeyUp:
            if (!Has(m_keysUp, e.key)) m_keysUp.push_back(e.key);
            m_keysHeld.erase(std::remove(m_keysHeld.begin(), m_keysHeld.end(), e.key), m_keysHeld.end());
            // Let go whatever the binding is now: a key rebound while held
            // still releases.
            if (Has(m_tapKeysHeld, e.key)) {
                m_tapKeysHeld.erase(std::remove(m_tapKeysHeld.begin(), m_tapKeysHeld.end(), e.key),
                                    m_tapKeysHeld.end());
                // The last one to let go raises m_up: with two jump keys held and no pointer,
                // releasing the first does not, releasing the second does.
                if (m_tapKeysHeld.empty() && !m_pointerHeld) m_up = true;
            }
            break;
    }
    m_held = m_pointerHeld || !m_tapKeysHeld.empty();
}

// KeyDown and KeyUp cover the events applied since the last TakeDue; KeyHeld lasts until the key's
// release is applied.
bool Input::KeyDown(std::string_view name) const { return Has(m_keysDown, name); }
bool Input::KeyUp(std::string_view name) const { return Has(m_keysUp, name); }
bool Input::KeyHeld(std::string_view name) const { return Has(m_keysHeld, name); }
