/*
 * Turns a running level number into a level id and checks the result: the rows with ids above
 * 10000 form a cycle in id order, a fresh installation plays 10000, and a number that cannot be
 * mapped gives 10000 with an error. LevelIdForNumber is static and gets small tables made here.
 * The constructor and RefreshData work on the test content's table and on the current
 * PreferenceStore, so a test that swaps the store has to put the fixture's back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/PreferenceStore.h"
#include "screens/LevelDataModule.h"
#include "screens/ScreensContent.h"
#include "screens/ScreensTest.h"
#include "tables/Levels_table.h"

namespace {
// Fills in the ids alone and keeps the order given, so a caller can pass unsorted rows.
std::vector<std::shared_ptr<Levels_table>> Rows(std::initializer_list<int> ids) {
    std::vector<std::shared_ptr<Levels_table>> rows;
    for (int id : ids) {
        auto row = std::make_shared<Levels_table>();
        row->id = id;
        rows.push_back(row);
    }
    return rows;
}

class LevelDataModuleTest : public ScreensTest {};
}  // namespace

TEST_F(LevelDataModuleTest, LevelNumbersCycleThroughTheRowsAbove10000InIdOrder) {
    // Without 9000 and 10000, and sorted, three rows remain. The index is (number - 1) % 3, so
    // number 8 gives 7 % 3 = 1, which is 10002.
    const auto rows = Rows({9000, 10000, 10003, 10001, 10002});
    struct Case {
        int levelNum, levelId;
        const char* line;
    };
    const Case cases[] = {
        {1, 10001, "CurrentLevelNum=1 , levelTables.Count=3 ,index=0 ,CurrentLevelID=10001"},
        {3, 10003, "CurrentLevelNum=3 , levelTables.Count=3 ,index=2 ,CurrentLevelID=10003"},
        {4, 10001, "CurrentLevelNum=4 , levelTables.Count=3 ,index=0 ,CurrentLevelID=10001"},
        {8, 10002, "CurrentLevelNum=8 , levelTables.Count=3 ,index=1 ,CurrentLevelID=10002"},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(LevelDataModule::LevelIdForNumber(c.levelNum, rows), c.levelId) << c.levelNum;
        EXPECT_EQ(log.Texts(), (std::vector<std::string>{c.line})) << c.levelNum;
    }
}

TEST_F(LevelDataModuleTest, ANumberThatCannotBeMappedIsAnErrorAndPlaysTheFirstLevel) {
    struct Case {
        const char* what;
        int levelNum;
        std::vector<std::shared_ptr<Levels_table>> rows;
    };
    // A negative number has to be caught by its sign: for -3 and two rows the usual formula gives
    // -4 % 2 = 0, which looks like a valid index.
    const Case cases[] = {
        {"no row above 10000", 2, Rows({9000, 10000})},
        {"an empty table", 1, Rows({})},
        {"a negative number", -3, Rows({10001, 10002})},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(LevelDataModule::LevelIdForNumber(c.levelNum, c.rows), 10000) << c.what;
        ASSERT_EQ(log.lines.size(), 1u) << c.what;
        EXPECT_EQ(log.lines[0].level, LogLevel::Error) << c.what;
        EXPECT_NE(log.lines[0].text.find("CurrentLevelNum=" + std::to_string(c.levelNum)), std::string::npos);
    }
}

TEST_F(LevelDataModuleTest, AFreshInstallationPlays10000AndLogsNothing) {
    LevelDataModule level;
    // The default of -1 tells an id that was never written from a stored 10000.
    EXPECT_EQ(prefs.GetInt("CurrentLevelID", -1), 10000);
    EXPECT_EQ(level.CurrentLevelNum(), 0);
    EXPECT_TRUE(log.lines.empty()) << LogText();
}

TEST_F(LevelDataModuleTest, ConstructionDerivesTheStoredIdFromTheStoredNumber) {
    // The test table has five rows above 10000: 10001 to 10005.
    prefs.SetInt("CurrentLevelNum", 6);
    // An id that does not match the number. Construction overwrites it: (6 - 1) % 5 = 0 gives
    // 10001.
    prefs.SetInt("CurrentLevelID", 10004);
    LevelDataModule level;
    EXPECT_EQ(prefs.GetInt("CurrentLevelID"), 10001);
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"CurrentLevelNum=6 , levelTables.Count=5 ,index=0 ,CurrentLevelID=10001"}));

    level.SetCurrentLevelNum(level.CurrentLevelNum() + 1);
    level.RefreshData();
    EXPECT_EQ(level.CurrentLevelID(), 10002);
}

TEST_F(LevelDataModuleTest, ProgressAndTheFirstPlayMarkSurviveARestart) {
    const auto file = ScreensContent::Root() / "restart" / "prefs.json";
    // A file left by an earlier run would already hold the mark, and the first IsFirst() would be
    // false.
    std::filesystem::remove_all(file.parent_path());
    {
        PreferenceStore store(file);
        PreferenceStore::SetCurrent(&store);
        LevelDataModule level;
        EXPECT_TRUE(level.IsFirst());
        EXPECT_FALSE(level.IsFirst());
        level.SetCurrentLevelNum(2);
        EXPECT_EQ(level.CurrentLevelNum(), 2);
    }
    PreferenceStore store(file);
    // Has to come before the next module is created, since its constructor reads the current
    // store.
    PreferenceStore::SetCurrent(&store);
    LevelDataModule level;
    EXPECT_FALSE(level.IsFirst());
    EXPECT_EQ(level.CurrentLevelNum(), 2);
    EXPECT_EQ(level.CurrentLevelID(), 10002);
    // `store` is local, so it must not stay current once the test returns.
    PreferenceStore::SetCurrent(&prefs);
}
