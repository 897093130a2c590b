// The player-visible texts by id, in the current language, from the language
// table (read once, through its model, on the first lookup). A text missing in
// the current language falls back to English with one warning per id and
// language; a row missing altogether shows as "#<id>", never as nothing.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Reflection.h"
#include "platform/Singleton.h"
#include "platform/ui/TextSource.h"

class Language_languagetable;
class TableText;
class Language_languagetableModel;

// In the order of the table's columns.
HB_ENUM(Language, (English, 0), (Spanish, 1), (ChineseSimplified, 2), (ChineseTraditional, 3), (Japanese, 4),
        (French, 5), (German, 6), (Italian, 7), (Dutch, 8), (Russian, 9), (Arabic, 10), (Korean, 11))

class LanguageTexts final : public TextSource, public Singleton<LanguageTexts> {
public:
    // Over the app's language table (LocalDataManager), read on the first lookup.
    LanguageTexts() = default;
    // Over another model (tests).
    explicit LanguageTexts(Language_languagetableModel& model) : m_model(&model) {}

    struct Info {
        Language language;
        const char* code;    // what --lang and the preference take
        const char* column;  // the table's column
        bool rightToLeft;
    };
    static constexpr std::size_t kCount = 12;
    static const std::array<Info, kCount>& Languages();
    static const Info& InfoOf(Language language);
    // The row that names a language in itself (the same in every column).
    static int NameTextId(Language language) { return kFirstNameTextId + static_cast<int>(language); }
    static constexpr int kFirstNameTextId = 1100;

    // A code ("ja", "zh-TW") or a locale name ("pt_BR.UTF-8", "zh_HK", "ar_EG@latin"),
    // case-insensitive; nothing when no table language matches.
    static std::optional<Language> FromCode(std::string_view code);
    // The system's language: the first of LC_ALL, LC_MESSAGES and LANG that is
    // set and not empty, as POSIX orders them; English when it matches none.
    static Language FromEnvironment();
    // The row's text in `language` (possibly empty).
    static const TableText& Column(const Language_languagetable& row, Language language);

    Language Current() const { return m_current; }
    // Only the lookups change: the event that redraws the views is the
    // caller's to send.
    void SetLanguage(Language language) { m_current = language; }

    // Never empty: the current language, else English (warned once per id and
    // language), else "#<id>".
    std::string Get(int id);
    std::string Format(int id, const std::vector<std::string>& args) { return TextSource::Format(Get(id), args); }

    std::string Lookup(int id) override { return Get(id); }
    bool RightToLeft() const override { return InfoOf(m_current).rightToLeft; }

    // English, no warnings given yet, rows looked up afresh. Tests only.
    void ResetForTesting();

private:
    std::shared_ptr<Language_languagetable> Row(int id);

    Language_languagetableModel* m_model = nullptr;
    Language m_current = Language::English;
    // Rows as the model gave them (null for an id it lacks), so a missing row
    // is reported by the model once, not on every redraw.
    std::map<int, std::shared_ptr<Language_languagetable>> m_rows;
    std::set<std::pair<int, Language>> m_warned;
};
