/*
 * Stores the row id and the arguments in the label first, then formats from the stored arguments,
 * as `args` has been moved from.
 */
#include "screens/ScreenTexts.h"

#include "platform/ui/Text.h"
#include "tables/LanguageTexts.h"

namespace ScreenTexts {
void Show(Text& label, int id, std::vector<std::string> args) {
    label.textId = id;
    label.textArgs = std::move(args);
    label.text = LanguageTexts::Instance().Format(id, label.textArgs);
}
}  // namespace ScreenTexts
