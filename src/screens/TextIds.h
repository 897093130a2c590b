// Rows of the language table (content/tables/Language_languagetable.csv) that
// the screens' code sets itself. Labels whose text never changes name their
// row in the scene or template instead ("textId").
#pragma once

namespace TextIds {
inline constexpr int kGameName = 1007;
inline constexpr int kLoginProgress = 1009;     // {0}: percent
inline constexpr int kLevelSelectEntry = 1014;  // {0}: row id, {1}: level name
inline constexpr int kLanguage = 1099;
}  // namespace TextIds
