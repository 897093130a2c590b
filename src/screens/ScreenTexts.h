// How a view shows a text of the language table that it fills in itself.
#pragma once

#include <string>
#include <vector>

class Text;

namespace ScreenTexts {
// `label` shows row `id` in the current language with {0}, {1}, ... taken
// from `args`; it keeps both, so a language change redraws it.
void Show(Text& label, int id, std::vector<std::string> args = {});
}  // namespace ScreenTexts
