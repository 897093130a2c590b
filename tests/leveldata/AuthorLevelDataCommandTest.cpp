// The authoring tool's level export and dump, run as a level designer runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "leveldata/Bson.h"
#include "leveldata/TileMapScripTable.h"
#include "play/TriggerBoxWin.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The tool is run from the build folder as a separate process, so its exit status and output are
// tested along with its results.
const fs::path kAuthor = fs::path(HOPBEAT_BUILD_DIR) / "hopbeat-author";

class AuthorLevelData : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so a build without the tool reports
    // skipped tests instead of failures.
    void SetUp() override {
        if (!fs::exists(kAuthor)) GTEST_SKIP() << kAuthor << " is not built";
        // Scenes go under content/Scenes because the tool works out the content folder from the
        // scene's path; a scene elsewhere needs --content.
        fs::create_directories(folder / "content/Scenes");
    }
    struct Result {
        // Stays -1 unless the tool ended by itself, so a crash never looks like success.
        int status = -1;
        std::string out, err;
    };
    // Runs the tool with stdout and stderr kept apart in files.
    Result Run(const std::string& args) {
        // Both files are overwritten by the next Run, which is why their text is copied into the
        // Result before returning.
        const fs::path out = folder / "stdout.txt", err = folder / "stderr.txt";
        // args goes to the shell as it is; callers wrap each path in Q so that spaces do not split
        // it.
        const std::string command =
            "'" + kAuthor.string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = TempFolder::ReadText(out);
        r.err = TempFolder::ReadText(err);
        return r;
    }
    std::string Q(const fs::path& p) const { return "'" + p.string() + "'"; }
    TempFolder folder;
};

// A grid of 4 x 3 cells at the origin, a tile and a win trigger in cell (1, 2),
// and a tile off the grid.
const char* kScene = R"({"objects": [
  {"name": "Map", "components": [{"type": "GridGroup"}], "children": [
    {"name": "Grid_1", "layer": 8, "components": [{"type": "Grid", "m_x": 3, "m_y": 4}]}]},
  {"name": "Win", "position": [1.5, 0, 2.5],
   "components": [{"type": "TriggerBoxWin", "m_id": 7, "m_data": {"listenDistance": 1, "animDistance": 2}}]},
  {"name": "Tile", "position": [1.2, 0, 2.2], "components": [{"type": "TileDefault", "m_id": 1}]},
  {"name": "Lost", "position": [1.2, 9, 2.2], "components": [{"type": "TileDefault", "m_id": 1}]}
]})";

// The tile at (1.2, 2.2) and the trigger at (1.5, 2.5) in x and z both fall in cell (1, 2). Of the
// grid's twelve cells just that one is written, which gives "1 cells, 2 elements". Lost has the
// same x and z but y 9, so it is left out and named on stderr while the export still succeeds.
TEST_F(AuthorLevelData, ExportsALevelSceneToItsTable) {
    TempFolder::WriteText(folder / "content/Scenes/Small.json", kScene);
    const fs::path table = folder / "out/Small.table";
    Result r = Run("level export " + Q(folder / "content/Scenes/Small.json") + " " + Q(table));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, table.string() + ": 1 grids, 1 cells, 2 elements\n");
    EXPECT_NE(r.err.find("未在网格内Lost的数据"), std::string::npos) << r.err;

    const std::string raw = TempFolder::ReadText(table);
    auto t = Bson::ToObject<TileMapScripTable>(std::vector<std::uint8_t>(raw.begin(), raw.end()));
    ASSERT_EQ(t.m_gridDatas.size(), 1u);
    // m_y of the scene's Grid becomes the width and m_x the height.
    EXPECT_EQ(t.m_gridDatas[0].m_height, 3);
    EXPECT_EQ(t.m_gridDatas[0].m_width, 4);
    ASSERT_EQ(t.m_gridDatas[0].m_gridCellDatas.size(), 1u);
    const auto& cell = t.m_gridDatas[0].m_gridCellDatas[0];
    EXPECT_EQ(cell.m_point, Point(1, 2));
    ASSERT_EQ(cell.m_substanceDatas.size(), 2u);
    // The scene lists the trigger before the tile, so this order comes from the export, not from
    // the scene.
    EXPECT_EQ(cell.m_substanceDatas[0].m_type, 0) << "tiles before trigger boxes";
    ASSERT_TRUE(cell.m_substanceDatas[1].m_saveAttributesBytes);
    // An element's settings are an encoding of their own held as bytes inside the table, so they
    // need a second decode.
    auto data = Bson::ToObject<TriggerBoxWin::Data>(*cell.m_substanceDatas[1].m_saveAttributesBytes);
    EXPECT_EQ(data.listenDistance, 1.0f);
    EXPECT_EQ(data.animDistance, 2.0f);
}

// A refused export must leave no table file behind, so that nobody takes an old or half-made one
// for the result.
TEST_F(AuthorLevelData, ExportRefusalsGoToStderr) {
    TempFolder::WriteText(folder / "content/Scenes/NoMap.json", R"({"objects": [{"name": "Empty"}]})");
    Result r = Run("level export " + Q(folder / "content/Scenes/NoMap.json") + " " + Q(folder / "t"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("a level has one active GridGroup, this scene has 0"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(folder / "t"));

    // The same scene exports well from content/Scenes; here its place is the reason for the
    // refusal.
    TempFolder::WriteText(folder / "Loose.json", kScene);
    r = Run("level export " + Q(folder / "Loose.json") + " " + Q(folder / "t"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("pass --content DIR"), std::string::npos) << r.err;
}

TEST_F(AuthorLevelData, DumpsEncodedBytesAsJson) {
    // The win trigger's settings (1, 2), as hex digits.
    TempFolder::WriteText(folder / "win.hex",
                          "1B 26 00 00 00 0E 6C 69 73 74 65 6E 44 69 73 74 61 6E 63 65 0C 00 00 80 3F\n"
                          "0C 61 6E 69 6D 44 69 73 74 61 6E 63 65 0C 00 00 00 40\n");
    // The body length 26 hex is 38 bytes: 15 for the first name with its length byte, 5 for its
    // float, then 13 and 5 for the second pair.
    Result r = Run("bson dump --hex " + Q(folder / "win.hex"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\n  \"listenDistance\": 1.0,\n  \"animDistance\": 2.0\n}\n");

    // Bytes that are not a record stay a list; an empty record held in a
    // byte list is shown as that record with --nested.
    TempFolder::WriteText(folder / "list.hex", "11 06 00 00 00 03 01 03 02 03 00");
    r = Run("bson dump --nested --hex " + Q(folder / "list.hex"));
    EXPECT_EQ(r.out, "[\n  1,\n  2,\n  0\n]\n");
    // Five Byte items, each with tag 03, hold 1B 00 00 00 00, which is itself a record with an
    // empty body. Without --nested the same bytes print as 27 and four zeros.
    TempFolder::WriteText(folder / "held.hex", "11 0A 00 00 00 03 1B 03 00 03 00 03 00 03 00");
    r = Run("bson dump --nested --hex " + Q(folder / "held.hex"));
    EXPECT_EQ(r.out, "{\n  \"bson\": {}\n}\n");
    r = Run("bson dump --hex " + Q(folder / "held.hex"));
    EXPECT_EQ(r.out, "[\n  27,\n  0,\n  0,\n  0,\n  0\n]\n");
}

TEST_F(AuthorLevelData, DamagedBytesAreAClearError) {
    // The body claims 38 bytes but three follow.
    TempFolder::WriteText(folder / "cut.hex", "1B 26 00 00 00 0E 6C 69");
    Result r = Run("bson dump --hex " + Q(folder / "cut.hex"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("read past the end of the data"), std::string::npos) << r.err;
    TempFolder::WriteText(folder / "odd.hex", "1B 2");
    r = Run("bson dump --hex " + Q(folder / "odd.hex"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("odd number of hex digits"), std::string::npos) << r.err;
    // 01 01 is a complete Bool, so the third byte is left over, and the dump refuses it instead of
    // ignoring it.
    TempFolder::WriteText(folder / "extra.hex", "01 01 01");
    r = Run("bson dump --hex " + Q(folder / "extra.hex"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("1 bytes after the value"), std::string::npos) << r.err;
}

}  // namespace
