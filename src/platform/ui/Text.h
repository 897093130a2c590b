// A UI text label.
#pragma once

#include "platform/Component.h"
#include "platform/Reflection.h"

enum class TextAnchor : std::int32_t { Left = 0, Center = 1, Right = 2 };
HB_REFLECT_ENUM(TextAnchor, {"Left", 0}, {"Center", 1}, {"Right", 2})

class Text : public Component {
    HB_COMPONENT(Text)
public:
    std::string text;
    float fontSize = 32;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::Center;
};
