// The shipped levels played from start-up, the way a player does: the start
// scene, the HUD's start button, taps on a fixed step.
#include <gtest/gtest.h>

#include <string>

#include "app/DataModuleManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Replay.h"
#include "platform/RunRecording.h"
#include "platform/SceneManager.h"
#include "platform/StateHash.h"
#include "platform/headless/HeadlessRunner.h"
#include "play/PlayTest.h"
#include "play/PlayerController.h"
#include "screens/LevelDataModule.h"
#include "screens/RunShell.h"
#include "support/TempFolder.h"

namespace {
class LevelPlayTest : public PlayTest {
protected:
    Replay Shipped(const std::string& level) {
        std::string error;
        auto r = Replay::Load(std::string(HOPBEAT_CONTENT_DIR) + "/Replays/" + level + ".json", &error);
        EXPECT_TRUE(r) << error;
        return r ? *r : Replay{};
    }
    void Play(const Replay& replay) {
        for (const auto& [key, value] : replay.prefs) prefs.SetValue(key, value);
        ASSERT_TRUE(world.scenes().LoadSceneNow("Start")) << LogText();
        HeadlessOptions o;
        o.replay = &replay;
        HeadlessRunner::Run(world, o);
    }
    std::shared_ptr<LevelDataModule> Level() const {
        return DataModuleManager::Instance().GetDataModule<LevelDataModule>(DataNames::LevelDataModule);
    }
    std::size_t Fails() const { return log.Count("GameController , Fall") + log.Count("GameController , Overcome"); }
};
}  // namespace

struct ShippedCase {
    const char* level;
    int numberAfter;
    const char* next;
};

class ShippedReplayTest : public LevelPlayTest, public ::testing::WithParamInterface<ShippedCase> {};

TEST_P(ShippedReplayTest, WinsItsLevelAndMovesOn) {
    const ShippedCase& c = GetParam();
    Replay replay = Shipped(c.level);
    ASSERT_EQ(replay.scene, c.level);
    Play(replay);
    EXPECT_EQ(Fails(), 0u) << LogText();
    ASSERT_TRUE(Level());
    EXPECT_EQ(Level()->CurrentLevelNum(), c.numberAfter);
    if (std::string(c.next) == "select") {
        // After the last level: the level select, the curtain open over it.
        ASSERT_NE(StateManager::Instance().CurrentState(), nullptr);
        EXPECT_EQ(StateManager::Instance().CurrentState()->GetName(), StateNames::SelectState) << LogText();
        EXPECT_FALSE(ViewModuleManager::Instance().IsOpened(ViewNames::LoadingViewModule));
        ASSERT_TRUE(RunShell::Instance);
        EXPECT_EQ(RunShell::Instance->card().kind, RunShell::CardKind::AllComplete);
        return;
    }
    EXPECT_EQ(world.scenes().activeSceneName(), c.next) << LogText();
    // The next level stands ready behind the HUD.
    ASSERT_TRUE(GameController::Instance);
    EXPECT_EQ(Controller().m_state, GameController::State::Idle);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedReplayTest,
                         ::testing::Values(ShippedCase{"Level1", 1, "Level2"}, ShippedCase{"Level2", 2, "Level3"},
                                           ShippedCase{"Level3", 3, "Level4"}, ShippedCase{"Level4", 4, "Level5"},
                                           ShippedCase{"Level5", 5, "Level6"}, ShippedCase{"Level6", 6, "Level7"},
                                           ShippedCase{"Level7", 7, "Level8"}, ShippedCase{"Level8", 8, "select"}),
                         [](const auto& info) { return std::string(info.param.level); });

TEST_P(ShippedReplayTest, PressingOnlyStartFailsAndKeepsTheLevel) {
    const ShippedCase& c = GetParam();
    Replay winning = Shipped(c.level);
    ASSERT_FALSE(winning.presses.empty());
    Replay r = winning;
    r.presses.resize(1);  // the start button, no taps
    r.endFrame = winning.endFrame;
    Play(r);
    EXPECT_GE(Fails(), 1u) << LogText();
    ASSERT_TRUE(Level());
    EXPECT_EQ(Level()->CurrentLevelNum(), c.numberAfter - 1);
    EXPECT_EQ(world.scenes().activeSceneName(), c.level);
}

TEST_F(LevelPlayTest, WithoutTapsTheRunFailsThenResetsBehindTheCurtainAndIsPlayableAgain) {
    Replay winning = Shipped("Level1");
    Replay r;
    r.scene = "Level1";
    r.dt = winning.dt;
    ReplayPress start;  // the HUD's start button; no taps
    start.frame = 200;
    start.canvas = Vec2{0, -230};
    r.presses.push_back(start);
    r.endFrame = 1000;
    Play(r);
    EXPECT_EQ(log.Count("GameController , Fall"), 1u) << LogText();
    // Reset in place: idle at the start, the start button back, the curtain gone.
    ASSERT_TRUE(GameController::Instance);
    EXPECT_EQ(Controller().m_state, GameController::State::Idle);
    EXPECT_EQ(Controller().m_playerController->transform().position(), (Vec3{0, 10, 0}));
    EXPECT_EQ(RoleZ(), 0);
    EXPECT_FALSE(ViewModuleManager::Instance().IsOpened(ViewNames::LoadingViewModule));
    EXPECT_TRUE(ViewModuleManager::Instance().IsOpened(ViewNames::GameViewModule));
    EXPECT_EQ(world.scenes().activeSceneName(), "Level1");

    // The same level, played again from its start button with the winning taps.
    // The runner counts frames from 1 again; the start press comes 100 frames on.
    Replay again = winning;
    const long long shift = 100 - winning.presses.front().frame;
    for (auto& p : again.presses) p.frame += shift;
    again.endFrame += shift;
    log.Clear();
    HeadlessOptions o;
    o.replay = &again;
    HeadlessRunner::Run(world, o);
    EXPECT_EQ(Fails(), 0u) << LogText();
    EXPECT_EQ(Level()->CurrentLevelNum(), 1);
    EXPECT_EQ(world.scenes().activeSceneName(), "Level2");
}

// The shipped replay of a player who misses the first hole: the run fails,
// the level resets behind the curtain, and the second run, started from the
// HUD again, wins.
TEST_F(LevelPlayTest, ShippedFailThenWinReplayFailsOnceRestartsAndWins) {
    Replay r = Shipped("Level1FailThenWin");
    ASSERT_EQ(r.scene, "Level1");
    Play(r);
    EXPECT_EQ(log.Count("GameController , Fall"), 1u) << LogText();
    EXPECT_EQ(log.Count("GameController , Overcome"), 0u) << LogText();
    ASSERT_TRUE(Level());
    EXPECT_EQ(Level()->CurrentLevelNum(), 1);
    EXPECT_EQ(world.scenes().activeSceneName(), "Level2") << LogText();
}

// Difficulty rises through the set, and the first level is the forgiving one:
// its taps may all come 5 frames (83 ms) early or 7 late and still win, while
// the last level's fail 5 frames early.
struct OffBeatCase {
    const char* level;
    int framesOff;
    bool wins;
};

class OffBeatReplayTest : public LevelPlayTest, public ::testing::WithParamInterface<OffBeatCase> {};

TEST_P(OffBeatReplayTest, TapsOffTheBeat) {
    const OffBeatCase& c = GetParam();
    Replay r = Shipped(c.level);
    for (std::size_t i = 1; i < r.presses.size(); ++i) r.presses[i].frame += c.framesOff;
    Play(r);
    if (c.wins) {
        EXPECT_EQ(Fails(), 0u) << LogText();
        EXPECT_NE(world.scenes().activeSceneName(), c.level);
    } else {
        EXPECT_GE(Fails(), 1u) << LogText();
        EXPECT_EQ(world.scenes().activeSceneName(), c.level);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, OffBeatReplayTest,
                         ::testing::Values(OffBeatCase{"Level1", -5, true}, OffBeatCase{"Level1", 7, true},
                                           OffBeatCase{"Level8", -5, false}),
                         [](const auto& info) {
                             return std::string(info.param.level) + (info.param.framesOff < 0 ? "Early" : "Late");
                         });

TEST_F(LevelPlayTest, AReplayPlayedTwiceInOneProcessEndsInTheSameStateWithTheSameLog) {
    Replay replay = Shipped("Level2");
    Play(replay);
    const std::uint64_t first = HashWorldState(world);
    const std::vector<std::string> firstLog = log.Texts();
    ASSERT_EQ(Fails(), 0u) << LogText();
    {
        // A fresh game in the same process, at another render rate.
        ResetAppManagers();
        PreferenceStore fresh;
        PreferenceStore* before = PreferenceStore::SetCurrent(&fresh);
        log.Clear();
        {
            World again;
            for (const auto& [key, value] : replay.prefs) fresh.SetValue(key, value);
            ASSERT_TRUE(again.scenes().LoadSceneNow("Start")) << LogText();
            HeadlessOptions o;
            o.replay = &replay;
            o.dt = 1.0 / 144;
            HeadlessRunner::Run(again, o);
            EXPECT_EQ(HashWorldState(again), first);
            ResetAppManagers();
        }
        PreferenceStore::SetCurrent(before);
    }
    EXPECT_EQ(log.Texts(), firstLog);
}

TEST_F(LevelPlayTest, AFailedAttemptAndItsRetryAreKeptAsReplaysThatPlayTheSameFromAFreshStart) {
    // A run recorded the way the window records one: the level fails without
    // taps, then the retry wins with the shipped taps 100 steps after the
    // level stands ready again.
    TempFolder dir;
    RunRecording recording(world, prefs.Values());
    recording.SetAttemptFolder(dir.Path());
    RunRecording::SetCurrent(&recording);
    Replay winning = Shipped("Level1");
    Replay failing;
    failing.presses.push_back(winning.presses.front());
    failing.endFrame = 1000;
    Play(failing);
    ASSERT_EQ(log.Count("GameController , Fall"), 1u) << LogText();
    Replay again = winning;
    const long long shift = 100 - winning.presses.front().frame;
    for (auto& p : again.presses) p.frame += shift;
    again.endFrame += shift;
    HeadlessOptions o;
    o.replay = &again;
    HeadlessRunner::Run(world, o);
    ASSERT_EQ(world.scenes().activeSceneName(), "Level2") << LogText();
    recording.Finish();
    RunRecording::SetCurrent(nullptr);
    std::string winLine;
    for (const std::string& line : log.Texts())
        if (line.rfind("CurrentLevelNum=1 ", 0) == 0) winLine = line;
    ASSERT_FALSE(winLine.empty()) << LogText();

    // The kept attempt at Level1 is the winning retry, from a fresh start.
    std::string error;
    auto kept = Replay::Load((dir / "Level1.json").string(), &error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(kept->presses.size(), winning.presses.size());
    ResetAppManagers();
    PreferenceStore fresh;
    PreferenceStore* before = PreferenceStore::SetCurrent(&fresh);
    log.Clear();
    {
        World replayWorld;
        for (const auto& [key, value] : kept->prefs) fresh.SetValue(key, value);
        ASSERT_TRUE(replayWorld.scenes().LoadSceneNow("Start"));
        HeadlessOptions h;
        h.replay = &*kept;
        HeadlessRunner::Run(replayWorld, h);
        EXPECT_EQ(Fails(), 0u) << LogText();
        EXPECT_EQ(replayWorld.scenes().activeSceneName(), "Level2");
        ASSERT_TRUE(Level());
        EXPECT_EQ(Level()->CurrentLevelNum(), 1);
        EXPECT_TRUE(log.Contains(winLine)) << LogText();
        ResetAppManagers();
    }
    PreferenceStore::SetCurrent(before);
}

// After a fail the closed curtain covers the HUD: its start button, still laid
// out below, must not start the run through it.
TEST_F(LevelPlayTest, TheStartButtonCannotBePressedThroughTheClosedCurtain) {
    Replay r;
    r.scene = "Level1";
    r.dt = Shipped("Level1").dt;
    for (long long frame : {200, 425}) {
        ReplayPress press;
        press.frame = frame;
        press.canvas = Vec2{0, -230};
        r.presses.push_back(press);
    }
    r.endFrame = 600;
    Play(r);
    EXPECT_EQ(log.Count("GameController , Fall"), 1u) << LogText();
    ASSERT_TRUE(GameController::Instance);
    EXPECT_EQ(Controller().m_state, GameController::State::Idle) << "the run started behind the curtain";
    EXPECT_TRUE(ViewModuleManager::Instance().IsOpened(ViewNames::GameViewModule));
}
