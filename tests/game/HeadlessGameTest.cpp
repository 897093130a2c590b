#include <gtest/gtest.h>

#include "RunGame.h"

TEST(HeadlessGame, StartsStraightIntoLoadingTheCurrentLevel) {
    std::string prefs = TempPath("fresh-prefs.json");
    std::filesystem::remove(prefs);
    GameRun r = RunGame("--headless --frames 3 --prefs " + prefs);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GE(r.out.size(), 2u) << r.err;
    EXPECT_EQ(r.out[0], "PlayerDataModule -----> RegisterEvents");
    EXPECT_EQ(r.out[1], "LoadingSelectToGameState: onEnter");
}

TEST(HeadlessGame, TraceFramesPrefixesLinesButTheLogItselfHasNone) {
    std::string prefs = TempPath("trace-prefs.json");
    std::filesystem::remove(prefs);
    GameRun r = RunGame("--headless --frames 2 --trace-frames --prefs " + prefs);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out[0], "[0 0.000] PlayerDataModule -----> RegisterEvents");
}

TEST(HeadlessGame, BadCommandLinesAndInputsStopCleanlyWithAReason) {
    std::string badReplay = TempPath("bad-replay.json");
    std::ofstream(badReplay) << R"({"endFrame": 10, "presses": [{"frame": 0}]})";
    std::string badKey = TempPath("bad-key.json");
    std::ofstream(badKey) << R"({"endFrame": 10, "presses": [{"frame": 3, "key": 7}]})";
    struct Case {
        std::string args, expect;
    } cases[] = {
        {"--headless --content /nonexistent/place", "is not a content folder"},
        {"--headless --pref CurrentLevelNum=two", "--pref expects KEY=INTEGER"},
        {"--replay /nonexistent/replay.json", "cannot be read"},
        {"--replay " + badReplay, "/presses/0: a press needs a \"frame\""},
        {"--replay " + badKey, "/presses/0/key: expected a key name"},
        {"--replay " + TempPath(""), "is a folder"},
        {"--headless --dt nan", "--dt must be"},
        {"--headless --dt inf", "--dt"},
        {"--headless --frames 1e20", "--frames"},
        {"--headless --frames 99999999999999999999", "--frames"},
        {"--headless --screenshot " + TempPath("shot.png"), "cannot be used with --headless"},
    };
    for (const Case& c : cases) {
        GameRun r = RunGame(c.args + " --prefs " + TempPath("unused.json"));
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(HeadlessGame, PrefsNamingAFolderIsRefusedAndTheFolderStays) {
    const std::string folder = TempPath("prefs-folder");
    std::filesystem::create_directories(folder + "/inside");
    GameRun r = RunGame("--headless --frames 1 --prefs " + folder);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
    for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
}

TEST(HeadlessGame, PrefOptionIsStoredBeforeStartUp) {
    std::string prefs = TempPath("pref-option.json");
    std::filesystem::remove(prefs);
    GameRun r = RunGame("--headless --frames 1 --pref IsFirst=1 --pref CurrentLevelNum=0 --prefs " + prefs);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(prefs);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("\"IsFirst\""), std::string::npos) << s.str();
}
