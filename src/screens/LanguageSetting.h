// The player's language: stored in the preferences under "Language" (a code
// such as "ja"), the system's language until the player picks one.
#pragma once

#include "tables/LanguageTexts.h"

class PreferenceStore;

namespace LanguageSetting {
inline constexpr const char* kKey = "Language";

// The stored choice if it names a language, else the system's.
Language Stored(const PreferenceStore& store);
// Makes `language` the one the texts are looked up in, without storing it or
// telling anyone: start-up and `--lang` runs.
void Use(Language language);
// The player's choice: stored, used, and CC_REFRESH_LANGUAGE sent once so
// every open view redraws. The language in use already is only stored.
void Change(Language language, PreferenceStore& store);
}  // namespace LanguageSetting
