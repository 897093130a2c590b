// A coloured UI rectangle, optionally filled only part way from the left.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

class Image : public Component {
    HB_COMPONENT(Image)
public:
    Color color = Color::White();
    // 0..1, horizontal fill from the left.
    float fillAmount = 1;
    // Optional texture resource path; empty draws a plain colour.
    std::string sprite;
    // Corner rounding in canvas units (drawing only).
    float cornerRadius = 0;
    // A visible image takes the pointer from anything drawn below it (a closed
    // curtain covers its buttons); false lets presses through.
    bool raycastTarget = true;
};
