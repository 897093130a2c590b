// solve and rebuild through the hopbeat-author command line, and the solved
// replays played by the game itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The code stays -1 unless the command ran and exited by itself, so a failed popen or a death by
// signal can never look like one of the tools' own exit codes, 0 or 1.
struct ToolRun {
    int code = -1;
    std::string out;
};

// Runs the command through the shell and collects stdout and stderr in one string, so the tests
// can look for a message without knowing which stream carried it. The output is read to the end
// before pclose.
ToolRun Sh(const std::string& cmd) {
    ToolRun r;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    // pclose waits for the child and gives a wait status, not an exit code. WEXITSTATUS has a
    // meaning only when WIFEXITED holds.
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Author() { return std::string(HOPBEAT_BUILD_DIR) + "/hopbeat-author"; }
std::string Game() { return std::string(HOPBEAT_BUILD_DIR) + "/hopbeat"; }
std::string Content() { return HOPBEAT_CONTENT_DIR; }

// Picks the scenes by content: a file counts as a level when its text holds the quoted word
// GridGroup, so a new level joins the suite without an edit here. This runs while the tests are
// being registered, before any test body.
std::vector<std::string> ShippedLevels() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(fs::path(HOPBEAT_CONTENT_DIR) / "Scenes"))
        if (TempFolder::ReadText(e.path()).find("\"GridGroup\"") != std::string::npos)
            names.push_back(e.path().stem().string());
    // directory_iterator gives no fixed order. Sorting keeps the test order the same from one
    // machine to the next.
    std::sort(names.begin(), names.end());
    return names;
}

// The parameter is a scene's file name without its extension. gtest builds a new fixture for each
// test, so the files one test writes are never seen by another.
class ShippedLevelTool : public ::testing::TestWithParam<std::string> {
protected:
    std::string Scene() const { return Content() + "/Scenes/" + GetParam() + ".json"; }
    TempFolder folder;
};

// Closes the loop between the two programs: the replay written by the solver is played by the
// game, and the game's own output has to show the win.
TEST_P(ShippedLevelTool, SolveFindsAReplayThatTheGameWins) {
    std::string replay = (folder / "solved.json").string();
    ToolRun s = Sh(Author() + " level solve " + Scene() + " --out " + replay);
    ASSERT_EQ(s.code, 0) << s.out;
    EXPECT_NE(s.out.find(": won at run step "), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("off beat ms"), std::string::npos) << s.out;

    json r = json::parse(TempFolder::ReadText(replay));
    // The replay may carry the prefs the run started from. Without them the level number counts
    // from 0.
    int before = r.contains("prefs") ? r["prefs"].value("CurrentLevelNum", 0) : 0;
    ASSERT_GE(r["presses"].size(), 2u);
    // The prefs file lies in the temp folder, so the level number the game reports does not depend
    // on a prefs file left by another run.
    ToolRun g = Sh(Game() + " --replay " + replay + " --prefs " + (folder / "prefs.json").string());
    ASSERT_EQ(g.code, 0) << g.out;
    // The win moves the level number on, and the game says so.
    std::string moved = "CurrentLevelNum=" + std::to_string(before + 1) + " ,";
    // The text ends in " ," so that a number cannot match as the front of a longer one: with 0
    // before the win, "CurrentLevelNum=1 ," is not found in "CurrentLevelNum=12 ,".
    EXPECT_NE(g.out.find(moved), std::string::npos) << g.out;
}

// Compares two exports instead of two scenes, so the rebuilt JSON may differ in layout as long as
// the table made from it has the same bytes.
TEST_P(ShippedLevelTool, ExportRebuildExportIsByteIdentical) {
    std::string first = (folder / "first.bin").string(), second = (folder / "second.bin").string();
    fs::create_directories(folder / "Scenes");
    // The rebuilt scene keeps the level's name and sits in a Scenes folder, as the shipped one
    // does.
    std::string rebuilt = (folder / "Scenes" / (GetParam() + ".json")).string();
    ToolRun e1 = Sh(Author() + " level export " + Scene() + " " + first);
    ASSERT_EQ(e1.code, 0) << e1.out;
    ToolRun rb = Sh(Author() + " level rebuild " + first + " --base " + Scene() + " --out " + rebuilt);
    ASSERT_EQ(rb.code, 0) << rb.out;
    ToolRun e2 = Sh(Author() + " level export " + rebuilt + " " + second + " --content " + Content());
    ASSERT_EQ(e2.code, 0) << e2.out;
    std::string a = TempFolder::ReadText(first), b = TempFolder::ReadText(second);
    // Two empty files would compare equal, so the first export must hold something before the
    // comparison means anything.
    ASSERT_FALSE(a.empty());
    // Comparing inside EXPECT_TRUE keeps the binary tables out of a failure message, which gives
    // the two sizes instead.
    EXPECT_TRUE(a == b) << "the rebuilt level exports " << b.size() << " bytes, the original " << a.size();
    // The rebuilt scene is a level the checker accepts.
    ToolRun c = Sh(Author() + " level check " + rebuilt + " --content " + Content());
    EXPECT_EQ(c.code, 0) << c.out;
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTool, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return info.param; });

TEST(LevelSolve, ReportsALevelItCannotWinAndWhereTheSearchDied) {
    json level =
        json::parse(TempFolder::ReadText(std::string(HOPBEAT_SOURCE_DIR) + "/tests/leveltools/SmallLevel.json"));
    // The second tile starts at z 30.3: a 10-unit gap, and a double jump clears 6.
    json& tile = level["objects"][6]["children"][1]["children"][2];
    // The position is the tile's centre, so its near edge is 37.15 - 13.7 / 2 = 30.3. Position and
    // scale have to change together to keep the edge there.
    tile["position"] = {0, 0, 37.15};
    tile["scale"] = {1, 1, 13.7};
    tile["overrides"]["TileDefault"]["point"]["m_y"] = 47;
    TempFolder folder;
    TempFolder::WriteText(folder / "Wide.json", level.dump(1));
    ToolRun s = Sh(Author() + " level solve " + (folder / "Wide.json").string() + " --content " + Content() +
                   " --out " + (folder / "r.json").string());
    // Code 1 is the tool's own refusal. A crash by signal would come back from Sh as -1 and fail
    // here.
    EXPECT_EQ(s.code, 1) << s.out;
    EXPECT_NE(s.out.find("no winning taps found"), std::string::npos) << s.out;
    // Somewhere over the gap, falling.
    EXPECT_NE(s.out.find("the search died at z 2"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("where the role fell"), std::string::npos) << s.out;
    // A failed solve must not leave a replay file behind, even though --out named one.
    EXPECT_FALSE(fs::exists(folder / "r.json"));
}

TEST(LevelSolve, GivesUpOnARunThatNeverEnds) {
    json level =
        json::parse(TempFolder::ReadText(std::string(HOPBEAT_SOURCE_DIR) + "/tests/leveltools/SmallLevel.json"));
    // The child is found by its index, so this line depends on the order of the objects in
    // SmallLevel.json.
    level["objects"][6]["children"][1]["children"].erase(4);  // no win trigger
    TempFolder folder;
    TempFolder::WriteText(folder / "NoWin.json", level.dump(1));
    ToolRun s = Sh(Author() + " level solve " + (folder / "NoWin.json").string() + " --content " + Content());
    EXPECT_EQ(s.code, 1) << s.out;
    // This message differs from the one for a fall: with no win trigger the run neither wins nor
    // dies, and the search has to stop by its own limit.
    EXPECT_NE(s.out.find("was still running when the search stopped waiting"), std::string::npos) << s.out;
}

// The error must name the file it could not read, and the tool must exit with 1 instead of
// crashing on bytes that are no table.
TEST(LevelRebuild, RefusesATableItCannotRead) {
    TempFolder folder;
    TempFolder::WriteText(folder / "junk.bin", "not a table at all");
    ToolRun r = Sh(Author() + " level rebuild " + (folder / "junk.bin").string() + " --content " + Content());
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("junk.bin: not a level map table"), std::string::npos) << r.out;
}
}  // namespace
