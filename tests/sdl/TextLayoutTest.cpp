// The label layout: a font per script, bidi runs in visual order, wrapping
// that suits CJK text. Layout needs fonts, not a GPU.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/TextCache.h"

namespace {
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int role = 0; role < TextCache::kRoleCount; ++role)
            ASSERT_FALSE(cache.FontFile(static_cast<TextCache::FontRole>(role)).empty())
                << "no font for " << TextCache::Fonts()[role].what << ": scripts/setup.sh installs "
                << TextCache::Fonts()[role].package;
    }
    TextCache cache;
};
}  // namespace

TEST_F(TextLayoutTest, EachScriptTakesItsFontAndRunsStandInVisualOrder) {
    auto ltr = cache.Layout("Level العربية", 32, 0);
    ASSERT_EQ(ltr.size(), 1u);
    ASSERT_EQ(ltr[0].runs.size(), 2u);
    EXPECT_EQ(ltr[0].runs[0].utf8, "Level ");
    EXPECT_EQ(ltr[0].runs[0].font, TextCache::kLatin);
    EXPECT_EQ(ltr[0].runs[1].utf8, "العربية");
    EXPECT_EQ(ltr[0].runs[1].font, TextCache::kArabic);
    EXPECT_TRUE(ltr[0].runs[1].rightToLeft);
    EXPECT_GT(ltr[0].runs[1].x, ltr[0].runs[0].x);

    // A line that begins in Arabic reads from the right: its Latin word,
    // last in the text, stands on the left.
    auto rtl = cache.Layout("العربية Level", 32, 0);
    ASSERT_EQ(rtl.size(), 1u);
    ASSERT_GE(rtl[0].runs.size(), 2u);
    EXPECT_EQ(rtl[0].runs.front().utf8, "Level");
    EXPECT_FALSE(rtl[0].runs.front().rightToLeft);
    EXPECT_EQ(rtl[0].runs.front().x, 0);
    EXPECT_EQ(rtl[0].runs.back().utf8, "العربية ") << "the word gap stays with the Arabic word";

    // Digits in Arabic text keep their own order: "10" is not drawn "01".
    auto digits = cache.Layout("التقدم 10٪", 32, 0);
    ASSERT_EQ(digits.size(), 1u);
    bool found = false;
    for (const auto& run : digits[0].runs)
        if (run.utf8.find("10") != std::string::npos) found = !run.rightToLeft;
    EXPECT_TRUE(found) << "the number is a left-to-right run";
    EXPECT_TRUE(digits[0].runs.back().rightToLeft) << "the word that begins the line stands on the right";

    // A sign alone is not mirrored: the "<" button stays "<".
    auto sign = cache.Layout("<", 32, 0);
    ASSERT_EQ(sign[0].runs.size(), 1u);
    EXPECT_FALSE(sign[0].runs[0].rightToLeft);

    auto cjk = cache.Layout("日本語 English", 32, 0);
    ASSERT_EQ(cjk[0].runs.size(), 2u);
    EXPECT_EQ(cjk[0].runs[0].font, TextCache::kCjk);
    EXPECT_EQ(cjk[0].runs[1].font, TextCache::kLatin);
    EXPECT_EQ(cjk[0].runs[1].utf8, "English");
}

TEST_F(TextLayoutTest, LinesWrapAtSpacesAndBetweenCjkCharactersButNotBeforeClosingMarks) {
    const int wrap = 200;
    auto latin = cache.Layout("Tap anywhere to jump. Tap again in the air to jump twice.", 24, wrap);
    EXPECT_GT(latin.size(), 1u);
    for (const auto& line : latin) {
        EXPECT_LE(line.width, wrap);
        ASSERT_FALSE(line.runs.empty());
        EXPECT_NE(line.runs.front().utf8.front(), ' ') << "no line starts with a space";
    }

    const std::string japanese = "どこでもタップでジャンプ。空中でもう一度タップで2段ジャンプ。";
    auto ja = cache.Layout(japanese, 24, wrap);
    EXPECT_GT(ja.size(), 1u) << "a CJK sentence without spaces still wraps";
    std::string joined;
    for (const auto& line : ja) {
        EXPECT_LE(line.width, wrap);
        ASSERT_FALSE(line.runs.empty());
        EXPECT_NE(line.runs.front().utf8.rfind("。", 0), 0u) << "no line starts with a full stop";
        for (const auto& run : line.runs) joined += run.utf8;
    }
    EXPECT_EQ(joined, japanese) << "nothing lost at the breaks";

    auto breaks = cache.Layout("one\ntwo", 24, 0);
    EXPECT_EQ(breaks.size(), 2u);
}
