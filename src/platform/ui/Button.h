// A clickable UI element: a click is a press and a release on the same button.
#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Reflection.h"
#include "platform/ui/PointerHandler.h"

// Pointer callbacks set the hover and press flags, CurrentTint turns them into a colour, and a
// click runs the listeners held by onClick. The flags follow the pointer even when interactable is
// false; that switch acts on the tint and on the click itself.
class Button : public Component, public PointerHandler {
    HB_COMPONENT(Button)
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color highlightedColor{0.9f, 0.9f, 0.9f, 1};
    Color pressedColor{0.75f, 0.75f, 0.75f, 1};

    class ClickEvent {
    public:
        // Listeners run in the order they were added, and one added twice runs twice.
        void AddListener(std::function<void()> f) { m_listeners.push_back(std::move(f)); }
        // Can be called from inside a listener: Invoke runs a copy, so the click in progress still
        // reaches the remaining listeners.
        void RemoveAllListeners() { m_listeners.clear(); }
        std::size_t ListenerCount() const { return m_listeners.size(); }
        void Invoke() const;

    private:
        std::vector<std::function<void()>> m_listeners;
    };
    ClickEvent onClick;

    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }
    // The tint the renderer multiplies the button's image by.
    Color CurrentTint() const;

    void OnPointerDown(const PointerEvent&) override { m_pressed = true; }
    void OnPointerUp(const PointerEvent&) override { m_pressed = false; }
    void OnPointerEnter(const PointerEvent&) override { m_hovered = true; }
    void OnPointerExit(const PointerEvent&) override { m_hovered = false; }
    void OnPointerClick(const PointerEvent&) override;

private:
    bool m_hovered = false;
    bool m_pressed = false;
};
