/*
 * Finds or adds the one relay component a scene object needs for its pointer callbacks.
 */
#include "app/EventTriggerListener.h"

HB_REGISTER_COMPONENT(EventTriggerListener, Component)

EventTriggerListener& EventTriggerListener::Get(GameObject& go) {
    if (auto* existing = go.GetComponent<EventTriggerListener>()) return *existing;
    return go.AddComponent<EventTriggerListener>();
}
