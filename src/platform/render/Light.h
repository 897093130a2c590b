// A directional light; the renderer uses the first active one.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

class Light : public Component {
    HB_COMPONENT(Light)
public:
    Color color = Color::White();
    float intensity = 1;
    // Light that reaches surfaces facing away.
    Color ambient{0.35f, 0.38f, 0.45f, 1};
};
