// Layout of a UI object inside its parent's rectangle, in canvas units. The
// object's local position x/y is the offset of its pivot from the anchor point.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

class RectTransform : public Component {
    HB_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    // This object's rectangle in canvas units (origin at the canvas centre, +y
    // up), or empty size if it is not under a Canvas.
    Rect CanvasRect() const;
};
