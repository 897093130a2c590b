// Replays played by the game itself: the same run at every render rate, a
// double jump that a long frame used to kill, and replays that keep to their
// own preferences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RunGame.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {
std::vector<fs::path> ShippedReplays() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(HOPBEAT_CONTENT_DIR) / "Replays"))
        if (e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

bool HasPart(const GameRun& r, const std::string& part) {
    for (const auto& l : r.out)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string FirstWith(const GameRun& r, const std::string& part) {
    for (const auto& l : r.out)
        if (l.find(part) != std::string::npos) return l;
    return "";
}
}  // namespace

TEST(ReplayRun, EveryShippedReplayWinsAtEveryRateWithTheSameLogAndEndState) {
    struct Rate {
        const char* args;
    } rates[] = {{"--dt 0.0333333333"},
                 {"--dt 0.0069444444"},
                 {"--dt 0.0041666667"},
                 {"--dt 0.0166666667 --dt-jitter 0.012 --seed 3"},
                 {"--dt 0.0069444444 --dt-jitter 0.005 --seed 11"}};
    auto replays = ShippedReplays();
    ASSERT_GE(replays.size(), 3u);
    for (const fs::path& replay : replays) {
        // The log with each line's step and game time, and the end state.
        const std::string base = "--replay " + replay.string() + " --trace-frames --state-hash";
        GameRun ref = RunGame(base + " --dt 0.0166666667");
        ASSERT_EQ(ref.exitCode, 0) << replay << ref.err;
        EXPECT_TRUE(HasPart(ref, "] CurrentLevelNum=")) << replay << ": the level is won and the next one chosen";
        // A retry replay fails once on purpose, then wins; the others never fail.
        const bool retry = replay.stem().string().ends_with("FailThenWin");
        EXPECT_EQ(HasPart(ref, "GameController , "), retry) << replay << ": " << FirstWith(ref, "GameController , ");
        ASSERT_TRUE(HasPart(ref, "state hash: "));
        for (const Rate& rate : rates) {
            GameRun r = RunGame(base + " " + rate.args);
            ASSERT_EQ(r.exitCode, 0) << replay << " " << rate.args << r.err;
            EXPECT_EQ(r.out, ref.out) << replay << " at " << rate.args;
        }
    }
}

TEST(ReplayRun, ADoubleJumpAtThirtyFramesASecondLandsAndRunsOn) {
    // Start, then two quick taps on flat ground, written at 30 frames a second
    // and played at that rate: the role lands and runs on to the first gap,
    // where it falls exactly as a run without the jump does.
    TempFolder dir;
    const std::string jump = (dir.Path() / "jump.json").string();
    const std::string none = (dir.Path() / "none.json").string();
    std::ofstream(jump) << R"({"scene": "Level1", "endFrame": 300, "dt": 0.0333333333,
        "presses": [{"frame": 101, "canvas": [0, -230]}, {"frame": 116}, {"frame": 118}]})";
    std::ofstream(none) << R"({"scene": "Level1", "endFrame": 300, "dt": 0.0333333333,
        "presses": [{"frame": 101, "canvas": [0, -230]}]})";
    GameRun withJump = RunGame("--replay " + jump + " --dt 0.0333333333 --trace-frames");
    GameRun without = RunGame("--replay " + none + " --dt 0.0333333333 --trace-frames");
    ASSERT_EQ(withJump.exitCode, 0) << withJump.err;
    EXPECT_FALSE(HasPart(withJump, "GameController , Overcome"));
    std::string end = FirstWith(without, "GameController , ");
    ASSERT_FALSE(end.empty()) << "the run without taps ends in the first gap";
    EXPECT_EQ(FirstWith(withJump, "GameController , "), end);
}

TEST(ReplayRun, AReplayNeverReadsOrWritesThePlayersPreferences) {
    // A player who has reached the third level: their file must not steer
    // the replay, nor be changed by it.
    TempFolder data;
    fs::create_directories(data.Path() / "hopbeat");
    const fs::path file = data.Path() / "hopbeat" / "prefs.json";
    const std::string saved = R"({"CurrentLevelID": 10002, "CurrentLevelNum": 2, "IsFirst": 1})";
    std::ofstream(file) << saved;
    const auto stamp = fs::last_write_time(file);
    const std::string replay = std::string(HOPBEAT_CONTENT_DIR) + "/Replays/Level1.json";
    const std::string env = "XDG_DATA_HOME=" + data.Path().string() + " ";
    std::vector<std::vector<std::string>> logs;
    for (int i = 0; i < 2; ++i) {
        std::string cmd = env + std::string(HOPBEAT_BUILD_DIR) + "/hopbeat --replay " + replay + " --state-hash";
        GameRun r = RunGameCommand(cmd);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(HasPart(r, "CurrentLevelNum=1 ")) << "the first level is played and won, run " << i;
        logs.push_back(r.out);
    }
    EXPECT_EQ(logs[0], logs[1]) << "a replay's outcome depends on the replay alone";
    std::ifstream in(file);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, saved);
    EXPECT_EQ(fs::last_write_time(file), stamp);
    EXPECT_FALSE(fs::exists(data.Path() / "hopbeat" / "replays")) << "replays keep no attempts";
}

TEST(ReplayRun, JumpKeysAndThePadsAInAReplayJumpAsTapsDo) {
    // The shipped first-level replay with every tap after the start click
    // turned into a bound jump key or the pad's A: the same run, step for step.
    TempFolder dir;
    const std::string original = std::string(HOPBEAT_CONTENT_DIR) + "/Replays/Level1.json";
    nlohmann::json j;
    std::ifstream(original) >> j;
    const char* keys[] = {"Space", "Up", "pad:a"};
    int n = 0;
    for (auto& p : j["presses"])
        if (!p.contains("canvas") && !p.contains("key")) p["key"] = keys[n++ % 3];
    ASSERT_GT(n, 10);
    const std::string keyed = (dir.Path() / "keys.json").string();
    std::ofstream(keyed) << j.dump();
    GameRun taps = RunGame("--replay " + original + " --trace-frames --state-hash");
    GameRun withKeys = RunGame("--replay " + keyed + " --trace-frames --state-hash");
    ASSERT_EQ(withKeys.exitCode, 0) << withKeys.err;
    EXPECT_TRUE(HasPart(withKeys, "] CurrentLevelNum=")) << "the keys win the level";
    EXPECT_EQ(withKeys.out, taps.out);
}
