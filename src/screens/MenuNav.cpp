/*
 * Gives menus a highlight that keys can move and press, plus small helpers for finding, wiring and
 * filling their parts. A menu looks its parts up with At, wires them, passes the buttons to
 * SetButtons and calls Tick with the frame's input. A key press runs the same onClick listeners
 * that Wire installs, so it also plays the click sound. Most helpers accept null, so a part
 * missing from a template is logged once by At and then passed over.
 */
#include "screens/MenuNav.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/SoundEffects.h"
#include "screens/ScreenTexts.h"

namespace MenuUi {
template <class T>
T* At(GameObject& root, const std::string& path, const char* templateName) {
    GameObject* object = root.Find(path);
    T* found = object ? object->GetComponent<T>() : nullptr;
    if (!found) Log::Error(std::string(templateName) + ".json: the menu needs \"" + path + "\"");
    return found;
}
// The template's body is in this .cpp, so a component type used with At from another file needs a
// line here or it will not link.
template Button* At<Button>(GameObject&, const std::string&, const char*);
template Text* At<Text>(GameObject&, const std::string&, const char*);
template Image* At<Image>(GameObject&, const std::string&, const char*);

// Clearing the listeners first lets a menu wire its buttons at every opening without one click
// running the action several times. It also drops listeners added elsewhere.
void Wire(Button* button, std::function<void()> onClick) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([f = std::move(onClick)] {
        AudioSource::PlayOneShot(SoundEffects::kClick);
        f();
    });
}

void SetText(Text* text, const std::string& s) {
    if (!text) return;
    text->textId = 0;  // a text written here is no longer the table's
    text->text = s;
}

void SetText(Text* text, int id, std::vector<std::string> args) {
    if (text) ScreenTexts::Show(*text, id, std::move(args));
}

void Show(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

bool BackPressed(const Input& input) {
    return input.KeyDown("Escape") || input.KeyDown("pad:b") || input.KeyDown("pad:start");
}

bool ConfirmPressed(const Input& input) {
    return input.KeyDown("Return") || input.KeyDown("Keypad Enter") || input.KeyDown("Space") || input.KeyDown("pad:a");
}
}  // namespace MenuUi

namespace {
// The highlighted button shows its own colour; the others are dimmed.
const Color kDimmed{0.62f, 0.62f, 0.68f, 1};
}  // namespace

// Null buttons are left out, so indices count the buttons kept, not the positions in the list
// passed in. The highlight returns to the first one.
void MenuNav::SetButtons(std::vector<Button*> buttons) {
    m_buttons.clear();
    for (Button* b : buttons)
        if (b) m_buttons.emplace_back(b);
    m_selected = 0;
    Paint();
}

bool MenuNav::Stale() const {
    for (const Ref<Button>& b : m_buttons)
        if (!b) return true;
    return false;
}

void MenuNav::Select(int index) {
    if (m_buttons.empty()) return;
    const int n = static_cast<int>(m_buttons.size());
    // Wraps at both ends. C++ keeps the sign in %, hence the added n: with 6 buttons, -1 gives -1,
    // then 5, and 6 gives 0.
    m_selected = ((index % n) + n) % n;
    Paint();
}

int MenuNav::Vertical(const Input& input) {
    if (input.KeyDown("Up") || input.KeyDown("W") || input.KeyDown("pad:dpup")) return -1;
    if (input.KeyDown("Down") || input.KeyDown("S") || input.KeyDown("pad:dpdown")) return 1;
    return 0;
}

int MenuNav::Horizontal(const Input& input) {
    if (input.KeyDown("Left") || input.KeyDown("A") || input.KeyDown("pad:dpleft")) return -1;
    if (input.KeyDown("Right") || input.KeyDown("D") || input.KeyDown("pad:dpright")) return 1;
    return 0;
}

bool MenuNav::Tick(const Input& input) {
    if (m_buttons.empty()) return false;
    // Movement comes before the press, so with both keys in one frame the newly highlighted button
    // is pressed. The loop takes at most one full round, so if all buttons are hidden the
    // highlight ends where it began.
    if (int v = Vertical(input)) {
        // Skip hidden buttons.
        for (std::size_t tries = 0; tries < m_buttons.size(); ++tries) {
            Select(m_selected + v);
            Button* b = m_buttons[static_cast<std::size_t>(m_selected)].Get();
            if (b && (m_walkHidden || b->gameObject().activeInHierarchy())) break;
        }
    }
    if (!MenuUi::ConfirmPressed(input)) return false;
    Button* b = m_buttons[static_cast<std::size_t>(m_selected)].Get();
    // The highlight can rest on a hidden or disabled button, so both are checked again before
    // pressing.
    if (!b || !b->interactable || !b->gameObject().activeInHierarchy()) return false;
    // The listener may rebuild the menu, so m_buttons is not touched after this call.
    b->onClick.Invoke();
    return true;
}

void MenuNav::Paint() {
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (Button* b = m_buttons[i].Get())
            b->normalColor = static_cast<int>(i) == m_selected ? Color::White() : kDimmed;
}
