/*
 * Builds a temporary content folder, points the resource loader at it for the whole test run, and
 * puts the earlier root back afterwards. It mixes shipped files with a made-up level table and
 * small scenes. The environment registers itself while the program's globals are initialised, so
 * linking this code in is enough.
 */
#include "screens/ScreensContent.h"

#include <unistd.h>

#include <fstream>

#include "platform/Resources.h"
#include "tables/TableTestSupport.h"

namespace {
// Empty until SetUp has run.
std::filesystem::path g_root;
std::filesystem::path g_previousRoot;

// The variable exists for its initialiser. GoogleTest takes ownership of the environment and
// deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ScreensContent);
}  // namespace

const std::filesystem::path& ScreensContent::Root() { return g_root; }

void ScreensContent::WriteLevelScene(const std::string& name) {
    WriteAll(g_root / "Scenes" / (name + ".json"), R"({"objects": [{"name": ")" + name + R"("}]})");
}

// A scene that is already gone is no error here.
void ScreensContent::RemoveScene(const std::string& name) {
    std::filesystem::remove(g_root / "Scenes" / (name + ".json"));
}

void ScreensContent::SetUp() {
    // The process id keeps test programs running side by side out of each other's folders.
    g_root = std::filesystem::temp_directory_path() / ("hopbeat-screens-" + std::to_string(::getpid()));
    // A leftover folder with the same id would make the copies below fail, as they do not
    // overwrite.
    std::filesystem::remove_all(g_root);
    const std::filesystem::path shipped = HOPBEAT_CONTENT_DIR;
    std::filesystem::create_directories(g_root / "Scenes");
    std::filesystem::copy(shipped / "UI", g_root / "UI", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(shipped / "Scenes" / "Start.json", g_root / "Scenes" / "Start.json");
    // File order matters to the level list; id order to the progression,
    // which cycles through the five rows above 10000.
    WriteAll(g_root / "ExcelData" / "Levels_table",
             TableFile(9, {
                              LevelRow(1, "left after login", "LoginScene", 0, 0),
                              LevelRow(9000, "below the progression", "Old", 0, 1),
                              LevelRow(10000, "first level", "LevelA", 0, 0),
                              LevelRow(10003, "", "LevelD", 0, 2),
                              LevelRow(10001, "", "LevelB", 0, 1),
                              LevelRow(10004, "names no scene file", "Missing", 0, 0),
                              LevelRow(10002, "", "LevelC", 0, 1),
                              LevelRow(10005, "names a path out of the content", "../Escape", 0, 0),
                              LevelRow(9001, "names the start scene", "./Start", 0, 0),
                          }));
    // The shipped texts: the views show them.
    std::filesystem::copy_file(shipped / "ExcelData" / "Language_languagetable",
                               g_root / "ExcelData" / "Language_languagetable");
    // No scene is written for "Missing", which is what makes row 10004 a failing one.
    for (const char* level : {"LoginScene", "Old", "LevelA", "LevelB", "LevelC", "LevelD"}) WriteLevelScene(level);
    g_previousRoot = Resources::ContentRoot();
    Resources::SetContentRoot(g_root);
}

void ScreensContent::TearDown() {
    // The root is restored before the folder it pointed to is deleted.
    Resources::SetContentRoot(g_previousRoot);
    std::error_code ec;
    // The error code form keeps a failed clean-up from throwing.
    std::filesystem::remove_all(g_root, ec);
}
