// A UI text label. With a text id its text comes from the installed
// TextSource: resolved when the label wakes, when its view opens and when the
// language changes, formatted with `textArgs` ({0}, {1}, ...).
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Reflection.h"

HB_ENUM(TextAnchor, (Left, 0), (Center, 1), (Right, 2))

class Text : public Component {
    HB_COMPONENT(Text)
public:
    std::string text;
    // 0: the text is written here (numbers, names); otherwise a row of the language table.
    int textId = 0;
    std::vector<std::string> textArgs;
    float fontSize = 32;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::Center;

    void Awake() override { ResolveText(); }
    // Takes the text for `textId` from the source; a label without an id, or
    // one the source has no text for, keeps what it shows.
    void ResolveText();
};
