/*
 * Finds the text for an id and works out which language to use. Get takes a row through the cache
 * in Row, picks the current language's column and falls back when it is empty. FromCode and
 * FromEnvironment only return a language; it takes effect once the caller passes it to
 * SetLanguage.
 */
#include "tables/LanguageTexts.h"

#include <cctype>
#include <cstdlib>

#include "platform/Log.h"
#include "tables/Language_languagetable.h"
#include "tables/LocalDataManager.h"

// English must stay first, as InfoOf falls back to element 0. All kCount entries need filling:
// FromCode makes a string_view of each code, which must not be null.
const std::array<LanguageTexts::Info, LanguageTexts::kCount>& LanguageTexts::Languages() {
    static const std::array<Info, kCount> all{{
        {Language::English, "en", "english", false},
        {Language::Spanish, "es", "spanish", false},
        {Language::ChineseSimplified, "zh-CN", "chinesesimplified", false},
        {Language::ChineseTraditional, "zh-TW", "chinesetraditional", false},
        {Language::Japanese, "ja", "japanese", false},
        {Language::French, "fr", "french", false},
        {Language::German, "de", "german", false},
        {Language::Italian, "it", "italian", false},
        {Language::Dutch, "nl", "dutch", false},
        {Language::Russian, "ru", "russian", false},
        {Language::Arabic, "ar", "arabic", true},
        {Language::Korean, "ko", "korean", false},
    }};
    return all;
}

const LanguageTexts::Info& LanguageTexts::InfoOf(Language language) {
    for (const Info& info : Languages())
        if (info.language == language) return info;
    return Languages()[0];
}

std::optional<Language> LanguageTexts::FromCode(std::string_view code) {
    // "ll", then an optional region or script after "_" or "-"; ".charset"
    // and "@modifier" are dropped.
    std::string s;
    for (char c : code) {
        if (c == '.' || c == '@') break;
        // "zh_HK.UTF-8" becomes "zh-hk", which splits below into "zh" and "hk".
        s += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string lang = s.substr(0, s.find('-'));
    std::string rest = s.find('-') == std::string::npos ? "" : s.substr(s.find('-') + 1);
    if (lang == "zh") {
        // Taiwan, Hong Kong and Macau write the traditional characters.
        if (rest == "tw" || rest == "hk" || rest == "mo" || rest == "hant" || rest.rfind("hant-", 0) == 0)
            return Language::ChineseTraditional;
        // Every other region or script, or none at all, lands here, as with "zh" or "zh-sg".
        return Language::ChineseSimplified;
    }
    for (const Info& info : Languages()) {
        std::string_view c = info.code;
        // Only the part before "-" is compared, so "fr_CA" gives French, while "pt_BR" finds no
        // match.
        if (c.substr(0, c.find('-')) == lang) return info.language;
    }
    return std::nullopt;
}

Language LanguageTexts::FromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first variable that is set decides, even when it matches nothing: LC_ALL=C with
        // LANG=fr_FR gives English, and LANG is not read.
        if (v && *v) return FromCode(v).value_or(Language::English);
    }
    return Language::English;
}

const TableText& LanguageTexts::Column(const Language_languagetable& row, Language language) {
    switch (language) {
        case Language::Spanish:
            return row.spanish;
        case Language::ChineseSimplified:
            return row.chinesesimplified;
        case Language::ChineseTraditional:
            return row.chinesetraditional;
        case Language::Japanese:
            return row.japanese;
        case Language::French:
            return row.french;
        case Language::German:
            return row.german;
        case Language::Italian:
            return row.italian;
        case Language::Dutch:
            return row.dutch;
        case Language::Russian:
            return row.russian;
        case Language::Arabic:
            return row.arabic;
        case Language::Korean:
            return row.korean;
        // Leaves the switch for the return below, which also serves a value outside the enum. A
        // new language needs its own case or it would show English.
        case Language::English:
            break;
    }
    return row.english;
}

std::shared_ptr<Language_languagetable> LanguageTexts::Row(int id) {
    auto it = m_rows.find(id);
    if (it != m_rows.end()) return it->second;
    // The app's model is fetched only when an id is not cached yet, so constructing this object
    // reads no table.
    Language_languagetableModel& model =
        m_model ? *m_model
                : LocalDataManager::Instance().GetLocalModelManager().GetLanguage_languagetableModelInstance();
    auto row = model.GetElementById(id);
    m_rows[id] = row;
    return row;
}

std::string LanguageTexts::Get(int id) {
    std::shared_ptr<Language_languagetable> row = Row(id);
    if (!row) return "#" + std::to_string(id);  // the model has warned
    const TableText& text = Column(*row, m_current);
    if (!text.empty()) return text.str();
    const bool english = !row->english.empty();
    // The insert succeeds only the first time for a pair, so switching to another language and
    // back does not repeat the warning.
    if (m_warned.insert({id, m_current}).second)
        Log::Warning(std::string("language table: text ") + std::to_string(id) + " has no " + InfoOf(m_current).column +
                     " text; " + (english ? "the English one" : "its id") + " is shown");
    // When the current language is English its text is already known to be empty here, so the id
    // is shown.
    return english ? row->english.str() : "#" + std::to_string(id);
}

// m_model is kept, so later lookups ask the same model again.
void LanguageTexts::ResetForTesting() {
    m_current = Language::English;
    m_rows.clear();
    m_warned.clear();
}
