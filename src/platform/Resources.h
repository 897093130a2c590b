// Resource paths ("ExcelData/Levels_table", "UI/SelectUI") resolve inside one
// content root. A path that is absolute or climbs out of the root is refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Resources {
public:
    // The root every resource path is resolved in; set once at start-up.
    static void SetContentRoot(const std::filesystem::path& root);
    static const std::filesystem::path& ContentRoot();

    // Resource paths that start with "<name>/" (a name may have several parts,
    // "Scenes/Songs"; the longest matching one wins) resolve in `root` instead of the
    // content root (the player's own songs and the levels made from them), with
    // the same checks. An empty root removes the mount.
    static void Mount(const std::string& name, const std::filesystem::path& root);

    // The file a resource path names, or empty (with an error line naming the
    // path and the reason) when the path is unsafe. `suffix` is appended to the
    // last component (".json" for scenes and templates).
    static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath, std::string_view suffix = {});

    // True when the path is safe and the file exists.
    static bool Exists(std::string_view resourcePath, std::string_view suffix = {});

    // The bytes of a stored data file; empty (and an error line) when the path
    // is refused or the file cannot be read.
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view resourcePath);
    static std::optional<std::string> LoadText(std::string_view resourcePath, std::string_view suffix = {});

    // Why a path is refused, or empty when it is acceptable.
    static std::optional<std::string> CheckPath(std::string_view resourcePath);
};
