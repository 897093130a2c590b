// Relays the UI's pointer events on its scene object to callbacks; an unset
// callback ignores its event. Each callback gets this object.
#pragma once

#include <functional>

#include "platform/Component.h"
#include "platform/Reflection.h"
#include "platform/ui/PointerHandler.h"

class EventTriggerListener : public Component, public PointerHandler {
    HB_COMPONENT(EventTriggerListener)
public:
    using VoidDelegate = std::function<void(GameObject& go)>;

    // The relay on `go`, added if it has none.
    static EventTriggerListener& Get(GameObject& go);

    VoidDelegate onClick;
    VoidDelegate onDown;
    VoidDelegate onEnter;
    VoidDelegate onExit;
    VoidDelegate onUp;
    VoidDelegate onSelect;
    VoidDelegate onUpdateSelect;

    void OnPointerClick(const PointerEvent&) override { Relay(onClick); }
    void OnPointerDown(const PointerEvent&) override { Relay(onDown); }
    void OnPointerEnter(const PointerEvent&) override { Relay(onEnter); }
    void OnPointerExit(const PointerEvent&) override { Relay(onExit); }
    void OnPointerUp(const PointerEvent&) override { Relay(onUp); }
    void OnSelect() override { Relay(onSelect); }
    void OnUpdateSelected() override { Relay(onUpdateSelect); }

private:
    void Relay(const VoidDelegate& callback) {
        // A copy: the callback may replace itself.
        if (VoidDelegate f = callback) f(gameObject());
    }
};
