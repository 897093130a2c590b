/*
 * Links the stored language code to the language the texts use: reading falls back to the
 * environment, and a choice is saved, applied and announced.
 */
#include "screens/LanguageSetting.h"

#include "app/EventSystemManager.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

namespace LanguageSetting {
Language Stored(const PreferenceStore& store) {
    if (store.HasKey(kKey)) {
        const std::string code = store.GetString(kKey);
        if (auto language = LanguageTexts::FromCode(code)) return *language;
        Log::Warning("preferences: \"" + code + "\" under \"" + kKey + "\" names no language; the system's is used");
    }
    return LanguageTexts::FromEnvironment();
}

void Use(Language language) { LanguageTexts::Instance().SetLanguage(language); }

void Change(Language language, PreferenceStore& store) {
    // Saved before the early return, so picking the language that came from the environment still
    // fixes it for later starts.
    store.SetString(kKey, LanguageTexts::InfoOf(language).code);
    if (LanguageTexts::Instance().Current() == language) return;
    // Applied before the event, so handlers look up the new texts.
    Use(language);
    EventSystemManager::Instance().DispatchEvent(LocalMessageType::CC_REFRESH_LANGUAGE, language);
}
}  // namespace LanguageSetting
