// Keyboard and gamepad use of a menu's buttons: Up/Down (or the D-pad, or
// W/S) move the highlight, Return / Space / the pad's A press the highlighted
// button. The pointer clicks the buttons as ever. Also the few lookups the
// menu views share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"

class Button;
class GameObject;
class Input;
class Text;

namespace MenuUi {
// The component on the object at `path` under `root`, or null (with an
// error line naming the template) when the template lacks it.
template <class T>
T* At(GameObject& root, const std::string& path, const char* templateName);
// Replaces the button's listeners with `onClick` (plus the click sound).
void Wire(Button* button, std::function<void()> onClick);
void SetText(Text* text, const std::string& s);
// Row `id` of the language table, with {0}, {1}, ... from `args`; redrawn when the language changes.
void SetText(Text* text, int id, std::vector<std::string> args = {});
void Show(GameObject* object, bool shown);
// The first named key went down this frame: Escape, P, or the pad's B/Start.
bool BackPressed(const Input& input);
bool ConfirmPressed(const Input& input);
}  // namespace MenuUi

class MenuNav {
public:
    void SetButtons(std::vector<Button*> buttons);
    // Moves or presses from this frame's keys; true when a button was pressed.
    bool Tick(const Input& input);
    int selected() const { return m_selected; }
    void Select(int index);
    // A scrolling list: entries scrolled out of view are walked onto, not
    // skipped as hidden ones are (the list scrolls to the highlight).
    void WalkHidden(bool on) { m_walkHidden = on; }
    std::size_t size() const { return m_buttons.size(); }
    // Some button it was given is gone (its menu was rebuilt).
    bool Stale() const;
    // Up/Down moved the highlight this frame (Left/Right are left to the caller).
    static int Vertical(const Input& input);
    static int Horizontal(const Input& input);

private:
    void Paint();
    std::vector<Ref<Button>> m_buttons;
    int m_selected = 0;
    bool m_walkHidden = false;
};
