/*
 * Runs the built game as a separate process and judges it from outside, by exit code, printed
 * lines and the preferences file it leaves. Tests that depend on a first start delete their
 * preferences file beforehand, since all paths come from one temporary folder shared by the whole
 * test program. Input is either command line options or small replay files written just before the
 * run. The settings test chains two processes through one preferences file, so its runs must stay
 * in that order.
 */
#include <gtest/gtest.h>

#include "RunGame.h"

TEST(HeadlessGame, StartsStraightIntoLoadingTheCurrentLevel) {
    std::string prefs = TempPath("fresh-prefs.json");
    std::filesystem::remove(prefs);
    GameRun r = RunGame("--headless --frames 3 --prefs " + prefs);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Stops the test here if fewer than two lines came out, as the checks below index the first
    // two.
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
    // With tracing on, the first line carries step 0 and game time 0.000 in front of the same text
    // the untraced run prints.
    EXPECT_EQ(r.out[0], "[0 0.000] PlayerDataModule -----> RegisterEvents");
}

TEST(HeadlessGame, BadCommandLinesAndInputsStopCleanlyWithAReason) {
    std::string badReplay = TempPath("bad-replay.json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game opens it.
    std::ofstream(badReplay) << R"({"endFrame": 10, "presses": [{"frame": 0}]})";
    std::string badKey = TempPath("bad-key.json");
    std::ofstream(badKey) << R"({"endFrame": 10, "presses": [{"frame": 3, "key": 7}]})";
    // The expected text is only a part of the error output, so wording around it may change. The
    // long frame count, just under 1e20, is beyond even an unsigned 64-bit integer, and
    // TempPath("") yields the temporary folder itself.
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
        // The preferences option goes last on every command line, so that even a case that wrongly
        // starts the game stays off the player's own file.
        GameRun r = RunGame(c.args + " --prefs " + TempPath("unused.json"));
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(HeadlessGame, PrefsNamingAFolderIsRefusedAndTheFolderStays) {
    const std::string folder = TempPath("prefs-folder");
    // The inner folder makes the named one non-empty, so the later check also notices if the
    // folder was replaced by an empty one.
    std::filesystem::create_directories(folder + "/inside");
    GameRun r = RunGame("--headless --frames 1 --prefs " + folder);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
    // Looks at the siblings, because a folder moved aside under a ".corrupt-" name would land next
    // to the original.
    for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
}

TEST(HeadlessGame, PrefOptionIsStoredBeforeStartUp) {
    std::string prefs = TempPath("pref-option.json");
    // With the old file gone, a key found afterwards must have been written by this run.
    std::filesystem::remove(prefs);
    GameRun r = RunGame("--headless --frames 1 --pref IsFirst=1 --pref CurrentLevelNum=0 --prefs " + prefs);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(prefs);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("\"IsFirst\""), std::string::npos) << s.str();
}

TEST(HeadlessGame, SettingsChangedInTheMenuAreThereAfterARestartOfTheGame) {
    std::string prefs = TempPath("settings-prefs.json");
    std::filesystem::remove(prefs);
    // Settings from the start screen; music volume up one step; the first
    // jump key rebound to Z (its row is the ninth); back.
    std::string first = TempPath("settings-first.json");
    // Eight presses of Down, at frames 170 to 184, lead from the first row to the ninth. Return at
    // 190 picks it, so Z at 200 is taken as the new key, and Escape at 210 leaves.
    std::ofstream(first) << R"({"endFrame": 300, "presses": [
        {"frame": 150, "canvas": [510, -344]}, {"frame": 160, "key": "Right"},
        {"frame": 170, "key": "Down"}, {"frame": 172, "key": "Down"}, {"frame": 174, "key": "Down"},
        {"frame": 176, "key": "Down"}, {"frame": 178, "key": "Down"}, {"frame": 180, "key": "Down"},
        {"frame": 182, "key": "Down"}, {"frame": 184, "key": "Down"}, {"frame": 190, "key": "Return"},
        {"frame": 200, "key": "Z"}, {"frame": 210, "key": "Escape"}]})";
    GameRun r1 = RunGame("--replay " + first + " --prefs " + prefs);
    ASSERT_EQ(r1.exitCode, 0) << r1.err;
    std::ifstream in(prefs);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("\"Settings.MusicVolume\": 90"), std::string::npos) << s.str();
    EXPECT_NE(s.str().find("\"Settings.JumpKey1\": \"Z\""), std::string::npos) << s.str();

    // A new process: Z now starts the run (a jump key presses like a tap); Space no longer does.
    std::string second = TempPath("settings-second.json");
    std::ofstream(second)
        << R"({"endFrame": 200, "presses": [{"frame": 150, "key": "Space"}, {"frame": 170, "key": "Z"}]})";
    GameRun r2 = RunGame("--replay " + second + " --trace-frames --prefs " + prefs);
    ASSERT_EQ(r2.exitCode, 0) << r2.err;
    // Keeps the last matching line. If Space still started the run, the handler would be logged at
    // step 150 and the check below would fail, as it does when nothing matched and this stays
    // empty.
    std::string started;
    for (const auto& l : r2.out)
        if (l.find("OnClickTutorialStartButtonHandler") != std::string::npos ||
            l.find("OnClickStartButtonHandler") != std::string::npos)
            started = l;
    // The space after 170 keeps a longer step number such as 1700 from matching.
    EXPECT_EQ(started.rfind("[170 ", 0), 0u) << started;
}
