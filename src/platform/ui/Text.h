// A UI text label.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

HB_ENUM(TextAnchor, (Left, 0), (Center, 1), (Right, 2))

class Text : public Component {
    HB_COMPONENT(Text)
public:
    std::string text;
    float fontSize = 32;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::Center;
};
