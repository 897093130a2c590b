// Implemented by components that take UI pointer events on their object.
#pragma once

#include "platform/Math.h"

struct PointerEvent {
    Vec2 canvasPosition;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnSelect() {}
    virtual void OnUpdateSelected() {}
    // A press that hits a handler that blocks is not also a gameplay tap.
    virtual bool BlocksPointer() const { return true; }
};
