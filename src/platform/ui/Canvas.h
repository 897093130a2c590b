// Root of a UI tree. The reference canvas is scaled to the window so that its
// height always fits; the visible width follows the window's aspect.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

class Canvas : public Component {
    HB_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1280, 800};
    // Canvases draw in this order, lower first.
    int sortingOrder = 0;

    // Canvas units per window pixel is 1 / Scale().
    float Scale(Vec2 windowSize) const { return windowSize.y / referenceResolution.y; }
    Vec2 VisibleSize(Vec2 windowSize) const;
    // Window pixels (top-left origin) to canvas units (centre origin, +y up).
    Vec2 WindowToCanvas(Vec2 windowPos, Vec2 windowSize) const;
    Vec2 CanvasToWindow(Vec2 canvasPos, Vec2 windowSize) const;
};
