// The shipped language table holds every text the game shows, in all twelve
// languages, with the same placeholders as the English text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "platform/Resources.h"
#include "screens/TextIds.h"
#include "tables/LanguageTexts.h"
#include "tables/Language_languagetableModelImpl.h"
#include "tables/Levels_tableModel.h"

namespace {
void CollectTextIds(const nlohmann::json& j, std::set<int>& ids) {
    if (j.is_object()) {
        if (j.contains("type") && j["type"] == "Text" && j.contains("textId") && j["textId"].get<int>() != 0)
            ids.insert(j["textId"].get<int>());
        for (const auto& [k, v] : j.items()) CollectTextIds(v, ids);
    } else if (j.is_array()) {
        for (const auto& v : j) CollectTextIds(v, ids);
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
                CollectTextIds(nlohmann::json::parse(in), ids);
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
        const std::set<std::string> english = Placeholders(row->english);
        for (const LanguageTexts::Info& info : LanguageTexts::Languages()) {
            const std::string& text = LanguageTexts::Column(*row, info.language);
            EXPECT_FALSE(text.empty()) << "text " << id << " has no " << info.column << " text";
            EXPECT_EQ(Placeholders(text), english) << "text " << id << " in " << info.column << ": " << text;
        }
    }
}
