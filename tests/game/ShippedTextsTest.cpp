// The shipped language table holds every text the game shows, in all twelve
// languages, with the same placeholders as the English text; and no label of
// a scene or template shows words without naming its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "screens/TextIds.h"
#include "tables/LanguageTexts.h"
#include "tables/Language_languagetableModelImpl.h"
#include "tables/Levels_tableModel.h"

namespace {
// The labels' text ids; a label that shows words without one goes to `unnamed`.
void CollectTextIds(const nlohmann::json& j, std::set<int>& ids, std::vector<std::string>& unnamed) {
    if (j.is_object()) {
        if (j.contains("type") && j["type"] == "Text") {
            const int id = j.value("textId", 0);
            if (id != 0) ids.insert(id);
            const std::string text = j.value("text", "");
            const bool words = std::any_of(text.begin(), text.end(), [](char c) {
                return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
            });
            if (id == 0 && words) unnamed.push_back(text);
        }
        for (const auto& [k, v] : j.items()) CollectTextIds(v, ids, unnamed);
    } else if (j.is_array()) {
        for (const auto& v : j) CollectTextIds(v, ids, unnamed);
    }
}

std::set<std::string> Placeholders(const std::string& s) {
    static const std::regex placeholder(R"(\{\d+\})");
    std::set<std::string> out;
    for (std::sregex_iterator it(s.begin(), s.end(), placeholder), end; it != end; ++it) out.insert(it->str());
    return out;
}
}  // namespace

TEST(ShippedTexts, EveryTextTheGameShowsIsInAllTwelveLanguages) {
    const std::filesystem::path content = HOPBEAT_CONTENT_DIR;
    Resources::SetContentRoot(content);

    // Labels of every scene and template, the texts the screens set, the
    // language names and the titles of the listed levels.
    std::set<int> ids(std::begin(TextIds::kCodeIds), std::end(TextIds::kCodeIds));
    for (const char* folder : {"Scenes", "UI"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(content / folder))
            if (entry.path().extension() == ".json") {
                std::ifstream in(entry.path());
                std::vector<std::string> unnamed;
                CollectTextIds(nlohmann::json::parse(in), ids, unnamed);
                for (const std::string& text : unnamed)
                    ADD_FAILURE() << entry.path() << ": the label \"" << text << "\" names no textId";
            }
    for (const LanguageTexts::Info& info : LanguageTexts::Languages())
        ids.insert(LanguageTexts::NameTextId(info.language));
    Levels_tableModel levels;
    for (const auto& row : levels.GetAllElements())
        if (row->isShow == 1) ids.insert(row->titleName);
    ASSERT_GT(ids.size(), 20u) << "the scenes name no text ids";

    Language_languagetableModelImpl table;
    for (int id : ids) {
        auto row = table.GetElementById(id);
        ASSERT_TRUE(row) << "text " << id << " is not in the language table";
        const std::set<std::string> english = Placeholders(row->english.str());
        for (const LanguageTexts::Info& info : LanguageTexts::Languages()) {
            const std::string text = LanguageTexts::Column(*row, info.language).str();
            EXPECT_FALSE(text.empty()) << "text " << id << " has no " << info.column << " text";
            EXPECT_EQ(Placeholders(text), english) << "text " << id << " in " << info.column << ": " << text;
        }
    }
}
