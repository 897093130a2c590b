/*
 * Checks which text LanguageTexts shows for an id and a language, and how a language is picked
 * from a code or the environment. The fixture writes a two-row table before a test creates the
 * model and the LanguageTexts over it, and the log capture counts the warnings. A missing
 * translation falls back to English and then to `#id`, with the warning given once however often
 * the text is asked for. The environment test changes variables of the whole process and puts them
 * back at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Log.h"
#include "tables/LanguageTexts.h"
#include "tables/Language_languagetableModel.h"
#include "tables/TableTestSupport.h"

namespace {
// A language table record: id, notes, then the twelve languages in column order.
Bytes LanguageRow(std::int32_t id, const std::array<std::string, 12>& texts) {
    Bytes fields = I32(id);
    Append(fields, Str("notes"));
    for (const std::string& t : texts) Append(fields, Str(t));
    // The length field counts its own two bytes, hence the + 2.
    Bytes out = I16(static_cast<std::int16_t>(fields.size() + 2));
    Append(out, fields);
    return out;
}

class LanguageTextsTest : public ::testing::Test {
protected:
    LanguageTextsTest() {
        // Text 5 lacks Japanese and German; text 6 has nothing at all.
        root.WriteTable("Language_languagetable",
                        TableFile(2, {LanguageRow(5, {"Start", "Empezar", "开始", "開始", "", "Jouer", "", "Inizia",
                                                      "Start", "Старт", "ابدأ", "시작"}),
                                      LanguageRow(6, {})}));
    }
    std::size_t Count(const std::string& text) const { return log.Count(text); }

    TempContentRoot root;
    CaptureLog log;
};
}  // namespace

TEST_F(LanguageTextsTest, AMissingTranslationShowsTheEnglishTextWithOneWarningPerLanguage) {
    Language_languagetableModel model;
    LanguageTexts texts(model);
    EXPECT_EQ(texts.Get(5), "Start");
    texts.SetLanguage(Language::Korean);
    EXPECT_EQ(texts.Get(5), "시작");
    EXPECT_TRUE(texts.RightToLeft() == false);

    const std::string japanese = "language table: text 5 has no japanese text; the English one is shown";
    const std::string german = "language table: text 5 has no german text; the English one is shown";
    texts.SetLanguage(Language::Japanese);
    // Three requests, yet the count below is one: the warning belongs to the pair of text and
    // language, not to the request.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(texts.Get(5), "Start");
    EXPECT_EQ(Count(japanese), 1u);
    texts.SetLanguage(Language::German);
    EXPECT_EQ(texts.Get(5), "Start");
    // Going back to Japanese after German must not warn again, so what has been reported has to
    // survive a change of language.
    texts.SetLanguage(Language::Japanese);
    EXPECT_EQ(texts.Get(5), "Start");
    EXPECT_EQ(Count(japanese), 1u);
    EXPECT_EQ(Count(german), 1u);
    texts.SetLanguage(Language::Arabic);
    EXPECT_EQ(texts.Get(5), "ابدأ");
    EXPECT_TRUE(texts.RightToLeft());
    // One line for Japanese and one for German. English, Korean and Arabic have their texts and
    // add nothing.
    EXPECT_EQ(log.lines.size(), 2u) << "no other line";
}

TEST_F(LanguageTextsTest, ATextMissingEverywhereShowsItsIdNeverNothing) {
    Language_languagetableModel model;
    LanguageTexts texts(model);
    texts.SetLanguage(Language::French);
    // Row 6 exists but its English text is empty too, so the fallback goes one step further, to
    // the id.
    EXPECT_EQ(texts.Get(6), "#6");
    EXPECT_EQ(Count("language table: text 6 has no french text; its id is shown"), 1u);
    // A row the table lacks: the model's own warning, once however often it is asked.
    EXPECT_EQ(texts.Get(99), "#99");
    // With no row there is no pattern to fill, so the argument is dropped and the id comes back
    // alone.
    EXPECT_EQ(texts.Format(99, {"x"}), "#99");
    EXPECT_EQ(Count("Language_languagetableModelImpl find element Error key = 99"), 1u);
}

TEST(LanguageCodes, CodesAndLocaleNamesFindTheirLanguage) {
    // Covers bare codes, upper case, and locale names with a territory, encoding or modifier.
    // Chinese depends on more than the first two letters: `zh` and `zh_CN` are simplified, while
    // `zh_TW`, `zh_HK` and `zh-Hant` are traditional. Names without a table language give nullopt,
    // not English; that default belongs to FromEnvironment().
    const std::pair<const char*, std::optional<Language>> cases[] = {
        {"en", Language::English},
        {"ja_JP.UTF-8", Language::Japanese},
        {"AR", Language::Arabic},
        {"de_CH@euro", Language::German},
        {"zh_CN.GB2312", Language::ChineseSimplified},
        {"zh", Language::ChineseSimplified},
        {"zh_TW", Language::ChineseTraditional},
        {"zh_HK.UTF-8", Language::ChineseTraditional},
        {"zh-Hant-TW", Language::ChineseTraditional},
        {"ko_KR", Language::Korean},
        {"nl_BE", Language::Dutch},
        {"pt_BR", std::nullopt},
        {"C", std::nullopt},
        {"POSIX", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [code, language] : cases) EXPECT_EQ(LanguageTexts::FromCode(code), language) << code;
    // Each code the list itself offers must lead back to its own entry.
    for (const LanguageTexts::Info& info : LanguageTexts::Languages())
        EXPECT_EQ(LanguageTexts::FromCode(info.code), info.language) << info.code;
}

TEST(LanguageCodes, TheSystemLanguageIsTheFirstOfLcAllLcMessagesAndLangThatIsSet) {
    // Remembers a variable's value before the test; nullopt means it was not set, which differs
    // from being set to an empty string.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::array<Saved, 3> saved{{{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}}};
    // The value is copied into a string because the pointer from getenv() may not survive the
    // setenv() calls below.
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name)) s.value = v;
    // A null argument removes the variable, while an empty string sets it to empty, so both cases
    // can be told apart.
    auto set = [](const char* all, const char* messages, const char* lang) {
        for (auto [name, v] : {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}})
            v ? setenv(name, v, 1) : unsetenv(name);
    };
    set("", "ru_RU.UTF-8", "ja_JP.UTF-8");
    EXPECT_EQ(LanguageTexts::FromEnvironment(), Language::Russian) << "an empty LC_ALL counts as unset";
    set("fr_FR.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8");
    EXPECT_EQ(LanguageTexts::FromEnvironment(), Language::French);
    set(nullptr, nullptr, "ko_KR.UTF-8");
    EXPECT_EQ(LanguageTexts::FromEnvironment(), Language::Korean);
    set("C", nullptr, "ja_JP.UTF-8");
    // LC_ALL decides even though `C` names no table language; the search does not go on to the
    // Japanese LANG.
    EXPECT_EQ(LanguageTexts::FromEnvironment(), Language::English) << "the C locale is English";
    set(nullptr, nullptr, "pt_BR.UTF-8");
    EXPECT_EQ(LanguageTexts::FromEnvironment(), Language::English) << "no table language: English";
    set(nullptr, nullptr, nullptr);
    EXPECT_EQ(LanguageTexts::FromEnvironment(), Language::English);
    // Variables that were unset are removed again. The checks above are EXPECTs, which do not
    // leave the test on failure, so this line is still reached.
    for (const Saved& s : saved) s.value ? setenv(s.name, s.value->c_str(), 1) : unsetenv(s.name);
}
