// What players expect around a run, driven through the real start scene and
// its menus: starting by key or a click anywhere, pause and resume in step
// with the music, restart, the results cards and records, the level select.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Replay.h"
#include "platform/SceneManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "play/MusicController.h"
#include "play/PlayTest.h"
#include "play/PlayerController.h"
#include "screens/GameViewModule.h"
#include "screens/LevelRecords.h"
#include "screens/RunShell.h"
#include "screens/RunViewModule.h"
#include "screens/SelectViewModule.h"
#include "screens/Settings.h"
#include "screens/SettingsViewModule.h"

namespace {
// Adds to PlayTest the short steps of a player at the menus. Key and Tap each run one frame, so
// the state can be read straight after them, and counts of frames in the tests have to include
// those.
class AroundTheRunTest : public PlayTest {
protected:
    // From start-up to the first level's start pill, the curtain gone.
    void Boot() {
        world.scenes().SetWaitForBackgroundLoads(true);
        ASSERT_TRUE(world.scenes().LoadSceneNow("Start")) << LogText();
        // Bounded, so a start screen that never comes fails with the log instead of hanging the
        // run. The asserts here need a function that returns nothing, which is why Boot hands back
        // no result.
        for (int i = 0; i < 600 && !Shell().StartShown(); ++i) world.Step(kDt);
        ASSERT_TRUE(Shell().StartShown()) << LogText();
    }
    // Looked up anew at every call, so no test holds on to a shell across a scene change.
    RunShell& Shell() const { return *RunShell::Instance.Get(); }
    StateNames Current() const { return StateManager::Instance().CurrentState()->GetName(); }
    void Key(const std::string& name) {
        world.input().PressKey(name);
        world.Step(kDt);
    }
    // The pointer is down for exactly one frame. The release is handed in after the step, so it is
    // the next frame that gets to see it.
    void Tap() {
        world.input().PressPointerNoPosition();
        world.Step(kDt);
        world.input().ReleasePointer({});
    }
    // The pause menu's buttons, top to bottom: Resume, Restart, Practice, Levels, Settings, Quit.
    static Vec2 PauseButton(int index) { return {0, 160.0f - 72.0f * static_cast<float>(index)}; }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    // Follows the current controller to its music each time, for the same reason: a restart or a
    // new level may bring other objects.
    AudioSource& Music() const { return *Controller().m_musicController->m_background.Get(); }
    // An absent view and a view without a card both read as "", so an empty result says only that
    // no results are on show.
    std::string Card() const {
        auto view = ViewModuleManager::Instance().GetViewModule<RunViewModule>(ViewNames::RunViewModule);
        return view ? view->CardText() : "";
    }
    // A failed load marks the test as failed and hands back an empty replay, since an assert that
    // returns early cannot be used in a function with a result.
    Replay Shipped(const std::string& level) {
        std::string error;
        auto r = Replay::Load(std::string(HOPBEAT_CONTENT_DIR) + "/Replays/" + level + ".json", &error);
        EXPECT_TRUE(r) << error;
        return r ? *r : Replay{};
    }
};
}  // namespace

class StartPressTest : public AroundTheRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartPressTest, StartsTheRunWithoutAlsoJumping) {
    Boot();
    // Held as a string so that the comparisons below look at the text and not at the addresses of
    // the literals.
    const std::string how = GetParam();
    if (how == "Return")
        Key("Return");
    else if (how == "Space")
        Tap();  // Space, Up and the pad's A press the primary pointer with no position
    else
        Click({0, 120});  // beside the pill, on nothing
    // One frame after the press the run is on and the role is moving, not jumping: the press that
    // starts a run must be used up by the start.
    EXPECT_EQ(Controller().m_state, GameController::State::Run) << LogText();
    EXPECT_EQ(Role().m_state, BaseRole::State::Move);
    EXPECT_EQ(LevelRecords::Current().Attempts("Level1"), 1);
    Steps(5);
    // The counterpart to the check above: the same kind of press does jump once the run is going,
    // so the missing jump at the start was not just input that went nowhere.
    Tap();
    EXPECT_EQ(Role().m_state, BaseRole::State::Jump);
}

INSTANTIATE_TEST_SUITE_P(Presses, StartPressTest, ::testing::Values("Return", "Space", "ClickAnywhere"));

TEST_F(AroundTheRunTest, TheLevelsButtonBesideThePillOpensTheLevelSelectInsteadOfStarting) {
    Boot();
    Click({-510, -344});  // bottom left
    EXPECT_EQ(Current(), StateNames::SelectState);
    // A click anywhere starts the run, so the button has to take the click for itself. Idle shows
    // it did.
    EXPECT_EQ(Controller().m_state, GameController::State::Idle);
    // Esc goes back to the level being played.
    Key("Escape");
    for (int i = 0; i < 300 && Current() != StateNames::GameState; ++i) world.Step(kDt);
    EXPECT_EQ(Current(), StateNames::GameState);
}

TEST_F(AroundTheRunTest, PauseHoldsGameTimeAndMusicAndTheRunResumesInStepAfterTheCountdown) {
    Boot();
    Key("Return");
    Steps(30);
    // Two samples taken 30 frames apart fix both the speed per second of music and the point that
    // later distances are measured from.
    const double z1 = RoleZ(), m1 = Music().time();
    Steps(30);
    const double z2 = RoleZ(), m2 = Music().time();
    ASSERT_GT(m2, m1);
    // The run keeps to the music: its distance is a straight line in music time.
    const double speed = (z2 - z1) / (m2 - m1);
    // How far the role is from where the music says it should be. Zero means in step; a music that
    // ran on alone during the pause would make it negative.
    auto offBeat = [&] { return RoleZ() - z2 - speed * (Music().time() - m2); };
    ASSERT_GT(speed, 0);

    Key("Escape");
    EXPECT_TRUE(Shell().paused());
    EXPECT_TRUE(ViewModuleManager::Instance().IsOpened(ViewNames::PauseViewModule));
    const float zPaused = RoleZ();
    const double musicPaused = Music().time();
    const double gamePaused = world.time().time;
    // Every tenth frame is a tap, the first included: 12 taps in 120 frames. Tap steps the world
    // itself, so each pass is one frame either way.
    for (int i = 0; i < 120; ++i) i % 10 ? world.Step(kDt) : Tap();  // taps while paused do nothing
    EXPECT_EQ(RoleZ(), zPaused);
    EXPECT_NE(Role().m_state, BaseRole::State::Jump);
    EXPECT_EQ(Music().time(), musicPaused);
    EXPECT_EQ(world.time().time, gamePaused);

    // Resume from the menu: 3 s of real time counting down, still held.
    Key("Return");  // the highlighted Resume
    EXPECT_FALSE(ViewModuleManager::Instance().IsOpened(ViewNames::PauseViewModule));
    EXPECT_GT(Shell().countdown(), 0);
    // With the frame inside Key that makes 171 frames still held. The 20 further on end the
    // countdown and leave some frames of running to measure.
    Steps(170);
    EXPECT_EQ(RoleZ(), zPaused);
    EXPECT_EQ(Music().time(), musicPaused);
    Steps(20);
    EXPECT_FALSE(Shell().paused());
    EXPECT_EQ(world.time().timeScale, 1.0f);
    // Being released is not enough: the music must have moved on audibly within those frames, or
    // the check of the distance against it would pass with both standing still.
    EXPECT_GT(Music().time(), musicPaused + 0.1);
    EXPECT_NEAR(offBeat(), 0, 1e-3);
}

TEST_F(AroundTheRunTest, LosingTheWindowFocusPausesAndPOrTheMenusEscResumes) {
    Boot();
    Key("Return");
    Steps(30);
    // Losing focus is only noted on the input. It takes the following step for the shell to act on
    // it.
    world.input().LoseFocus();
    world.Step(kDt);
    EXPECT_TRUE(Shell().paused());
    Key("P");
    EXPECT_GT(Shell().countdown(), 0);
    // Esc during the countdown goes back to the menu.
    Key("Escape");
    // The countdown is dropped, not halted: it reads zero again while the menu is back, so a later
    // resume starts a new one.
    EXPECT_EQ(Shell().countdown(), 0);
    EXPECT_TRUE(ViewModuleManager::Instance().IsOpened(ViewNames::PauseViewModule));
}

TEST_F(AroundTheRunTest, RIsAFreshAttemptThroughTheCurtainWithNoDeath) {
    Boot();
    Key("Return");
    Steps(60);
    Key("R");
    // The log is what tells a restart from a fall, because both end the attempt in the same Fail
    // state, as the last line of this test shows.
    EXPECT_TRUE(LogHas("RunShell: restart"));
    EXPECT_FALSE(LogHas("GameController , Fall"));
    for (int i = 0; i < 300 && !Shell().StartShown(); ++i) world.Step(kDt);
    ASSERT_TRUE(Shell().StartShown()) << LogText();
    EXPECT_EQ(RoleZ(), 0);
    EXPECT_EQ(Card(), "");  // no results card for a restart
    Key("Return");
    // Attempts are counted when a run starts, so the abandoned one is the first and this is the
    // second.
    EXPECT_EQ(LevelRecords::Current().Attempts("Level1"), 2);
    // The distance of the abandoned attempt was kept as a best even though no card was shown for
    // it. The 60 frames before R make sure there is something to keep.
    EXPECT_GT(LevelRecords::Current().Best("Level1"), 0);
    // Restart from the pause menu too.
    Steps(30);
    Key("Escape");
    Key("R");
    // Restarting out of the menu lifts the pause in the same frame, with no countdown, and game
    // time is back at full speed for what follows.
    EXPECT_FALSE(Shell().paused());
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_EQ(Controller().m_state, GameController::State::Fail);
}

TEST_F(AroundTheRunTest, AFailShowsThePercentageTheAttemptAndANewBestKeptInThePreferences) {
    Boot();
    Key("Return");
    // No jumps are made, so the run ends at the first thing that needs one. A result above zero
    // means it ended within the 2000 frames.
    ASSERT_GT(RunUntilEnd(2000), 0);
    ASSERT_EQ(Controller().m_state, GameController::State::Fail);
    // Rounded down, as the card does it: a progress of 0.419 would read 41%, so a level not
    // finished cannot show 100.
    const int percent = static_cast<int>(std::floor(Controller().GetProgress() * 100));
    // A fall at 0% would not beat the empty record, and the "New best!" expected below would have
    // no ground.
    ASSERT_GT(percent, 0);
    EXPECT_EQ(Card(), std::to_string(percent) + "% | Attempt 1 | New best!");
    EXPECT_EQ(prefs.GetInt("Best.Level1"), percent);
    EXPECT_EQ(prefs.GetInt("Attempts.Level1"), 1);

    // The same fall again: attempt 2, no new best; the card stays until the next start.
    for (int i = 0; i < 300 && !Shell().StartShown(); ++i) world.Step(kDt);
    EXPECT_EQ(Card(), std::to_string(percent) + "% | Attempt 1 | New best!");
    Key("Return");
    world.Step(kDt);  // the overlay shows it from the next frame
    EXPECT_EQ(Card(), "");
    // Again without a jump, so the fall comes at the same percentage. Equalling the record is not
    // beating it, and the card leaves out its last part.
    RunUntilEnd(2000);
    EXPECT_EQ(Card(), std::to_string(percent) + "% | Attempt 2");
    EXPECT_EQ(prefs.GetInt("Best.Level1"), percent);
}

TEST_F(AroundTheRunTest, AWinSaysLevelCompleteThenOffersNextReplayAndLevelsOnTheNextLevel) {
    // Two earlier attempts are planted before the scene loads, so that the winning one has to be
    // shown as the third.
    prefs.SetInt("Attempts.Level1", 2);
    world.scenes().SetWaitForBackgroundLoads(true);
    ASSERT_TRUE(world.scenes().LoadSceneNow("Start"));
    Replay r = Shipped("Level1");
    HeadlessOptions o;
    o.replay = &r;
    // Stops 200 frames before the replay's end, when the win is in but its card has no choices
    // yet. Boot is not used above, as it would step frames ahead of the replay's first.
    o.frames = r.endFrame - 200;
    HeadlessRunner::Run(world, o);
    ASSERT_EQ(Controller().m_state, GameController::State::Win) << LogText();
    EXPECT_EQ(Card(), "Level complete | Attempts: 3");
    EXPECT_FALSE(Shell().card().choices);
    EXPECT_EQ(prefs.GetInt("Best.Level1"), 100);
    EXPECT_EQ(prefs.GetInt("Wins.Level1"), 1);

    // Waits for both conditions: the card was already up without choices, and they are offered
    // only together with the next level's start pill.
    for (int i = 0; i < 600 && !(Shell().StartShown() && Shell().card().choices); ++i) world.Step(kDt);
    ASSERT_TRUE(Shell().card().choices) << LogText();
    EXPECT_EQ(world.scenes().activeSceneName(), "Level2");
    // Replay: the won level again, progression untouched.
    Key("Right");
    // The choices run Next, Replay, Levels with the first highlighted, so the one press to the
    // right has put the highlight on Replay.
    Key("Return");
    for (int i = 0; i < 600 && !Shell().StartShown(); ++i) world.Step(kDt);
    EXPECT_EQ(world.scenes().activeSceneName(), "Level1");
    // Level1 is loaded again, yet the stored progress does not fall back with it.
    EXPECT_EQ(prefs.GetInt("CurrentLevelNum"), 1);
}

TEST_F(AroundTheRunTest, TheLevelSelectShowsBestPercentagesAndLocksLevelsNotReached) {
    prefs.SetInt("Attempts.Level1", 3);
    prefs.SetInt("Best.Level1", 41);
    Boot();
    Key("Escape");
    ASSERT_TRUE(Shell().paused());
    // Opens the level select from inside a pause, so leaving has to undo the pause too: the two
    // checks after the state look for a shell or a time scale left behind.
    Click(PauseButton(3));  // the pause menu's "Levels"
    ASSERT_EQ(Current(), StateNames::SelectState) << LogText();
    EXPECT_FALSE(Shell().paused());
    EXPECT_EQ(world.time().timeScale, 1.0f);
    auto select = ViewModuleManager::Instance().GetViewModule<SelectViewModule>(ViewNames::SelectViewModule);
    ASSERT_EQ(select->nodes().size(), 8u);
    // Captures the view variable by reference, so after it is fetched again further down the same
    // lambda reads the new view's labels.
    auto text = [&](int entry) {
        return select->nodes()[static_cast<std::size_t>(entry)].m_sceneObject->Find("Best")->GetComponent<Text>()->text;
    };
    EXPECT_EQ(text(0), "best 41%");
    EXPECT_EQ(text(1), "locked");
    EXPECT_EQ(text(2), "locked");
    // A locked level must also refuse the press, not just say that it is locked.
    EXPECT_FALSE(select->nodes()[1].m_button->interactable);
    // Winning the first level opens the second.
    prefs.SetInt("Wins.Level1", 1);
    Key("Escape");
    for (int i = 0; i < 300 && !Shell().StartShown(); ++i) world.Step(kDt);
    Key("Escape");
    Click(PauseButton(3));
    select = ViewModuleManager::Instance().GetViewModule<SelectViewModule>(ViewNames::SelectViewModule);
    EXPECT_EQ(text(0), "complete");
    // Open but never tried, so it shows a best of 0% where a moment ago it was locked. The third
    // stays locked, as the second has no win.
    EXPECT_EQ(text(1), "best 0%");
    EXPECT_EQ(text(2), "locked");
}

TEST_F(AroundTheRunTest, CalibrationProposesTheMeanOffsetOfTheTapsAndAppliesIt) {
    Boot();
    Click({510, -344});  // Settings
    auto settings = ViewModuleManager::Instance().GetViewModule<SettingsViewModule>(ViewNames::SettingsViewModule);
    ASSERT_TRUE(settings && ViewModuleManager::Instance().IsOpened(ViewNames::SettingsViewModule));
    // Between frames, so the test's clock and the calibration's agree.
    settings->StartCalibration();
    ASSERT_TRUE(settings->calibrating());

    // Taps alternately 20 ms early and 60 ms late on the ticks, then one on
    // the place of a 17th tick, which is not there to answer.
    const double dt = 0.005;
    double clock = 0;
    int next = 0;
    for (int i = 0; i < 4000 && settings->calibrating(); ++i) {
        clock += dt;
        // Even ticks are tapped 20 ms early and odd ones 60 ms late. The very first falls due at
        // -0.020, before the clock starts, and so is pressed on the first pass.
        const double due = next * SettingsViewModule::kBeat + (next % 2 ? 0.060 : -0.020);
        // Lets one tap more than there are ticks through, the one on the missing 17th. The tiny
        // allowance stops the rounding of a clock summed in small steps from delaying a tap by a
        // frame.
        if (next <= SettingsViewModule::kBeats && clock >= due - 1e-9) {
            world.input().PressPointerNoPosition();
            ++next;
        }
        world.Step(dt);
        world.input().ReleasePointer({});
    }
    EXPECT_EQ(next, SettingsViewModule::kBeats + 1);
    ASSERT_FALSE(settings->calibrating());
    // Of ticks 0 to 15, the eight odd ones and seven of the even ones count: (-140 + 480) / 15 is
    // about 22.7 ms. Had the tap past the end counted as early, the mean would drop to 20 and
    // fail.
    ASSERT_TRUE(settings->hasProposal());
    // The first tick's early tap falls in the frame the calibration starts, which takes no taps: 15 count.
    EXPECT_NEAR(settings->proposedMs(), (7 * -20 + 8 * 60) / 15.0, 1.0);
    settings->ApplyProposal();
    // The preference holds whole milliseconds and the device wants seconds, so the next check
    // divides by 1000.
    EXPECT_EQ(prefs.GetInt("Settings.AudioOffsetMs"), settings->proposedMs());
    EXPECT_NEAR(AudioDevice::TapOffset(), settings->proposedMs() / 1000.0, 1e-9);
    // The offset is reached through static functions and not through this test's world, so it is
    // put back to zero for the tests that follow.
    Settings::Current().Set(Settings::Item::AudioOffsetMs, 0);
}

namespace {
// A device that notes what it was asked to play; its position is set by hand.
struct NotingDevice : AudioDevice {
    std::string clip;
    // A start of -1 means nothing was played yet. The position never moves by itself, which lets a
    // test place the music at an exact second.
    double startedAt = -1, position = 0;
    bool playing = false;
    // Takes the start time as the position too, so starting another clip wipes out the old place.
    // Whoever wants to return to it must have read it before.
    bool Play(const AudioClip& c, double startTime, bool) override {
        clip = c.resourcePath;
        startedAt = position = startTime;
        playing = true;
        return true;
    }
    void Stop() override { playing = false; }
    bool IsPlaying() const override { return playing; }
    double Position() const override { return position; }
    void SetVolume(float) override {}
};
}  // namespace

TEST_F(AroundTheRunTest, TheMenuMusicPlaysOnWhereItWasOnceTheCalibrationEndsOrIsLeft) {
    NotingDevice device;
    // Installed before Boot, since the menu music starts during it and the device has to hear of
    // that.
    AudioDevice::SetCurrent(&device);
    // Takes the device out again however the test ends, a failed assert included. Declared after
    // the device, it is destroyed first, so the device is never current once it is gone.
    struct Uninstall {
        ~Uninstall() { AudioDevice::SetCurrent(nullptr); }
    } uninstall;
    Boot();
    ASSERT_EQ(device.clip, RunShell::kMenuMusic);
    Click({510, -344});  // Settings
    auto settings = ViewModuleManager::Instance().GetViewModule<SettingsViewModule>(ViewNames::SettingsViewModule);
    ASSERT_TRUE(settings);
    // Left with Esc halfway through the ticks.
    device.position = 2.5;
    // The metronome's start overwrites the 2.5 set above. Finding it again as the start of the
    // menu music proves that the place was remembered across the calibration.
    settings->StartCalibration();
    EXPECT_EQ(device.clip, SettingsViewModule::kMetronome);
    Steps(2);
    Key("Escape");
    ASSERT_FALSE(settings->calibrating());
    EXPECT_TRUE(device.playing);
    EXPECT_EQ(device.clip, RunShell::kMenuMusic);
    EXPECT_DOUBLE_EQ(device.startedAt, 2.5);
    // Played to the end of the ticks.
    device.position = 7.25;
    settings->StartCalibration();
    // This device does not advance, so the ticks are ended by hand: one second past the last beat,
    // where the calibration finishes without a single tap.
    device.position = SettingsViewModule::kBeats * SettingsViewModule::kBeat + 1;
    Steps(2);
    ASSERT_FALSE(settings->calibrating());
    EXPECT_TRUE(device.playing);
    EXPECT_EQ(device.clip, RunShell::kMenuMusic);
    EXPECT_DOUBLE_EQ(device.startedAt, 7.25);
    EXPECT_TRUE(Shell().menuMusicPlaying());
}

TEST_F(AroundTheRunTest, EscFromTheSettingsOfTheStartScreenGoesBackToItWithoutPausing) {
    Boot();
    Click({510, -344});  // Settings
    ASSERT_TRUE(ViewModuleManager::Instance().IsOpened(ViewNames::SettingsViewModule));
    // On the start screen Esc also opens the pause menu, so this one press must close the settings
    // and go no further. Two more frames give a late pause the chance to show itself.
    Key("Escape");
    Steps(2);
    EXPECT_FALSE(ViewModuleManager::Instance().IsOpened(ViewNames::SettingsViewModule));
    EXPECT_FALSE(Shell().paused());
    EXPECT_FALSE(ViewModuleManager::Instance().IsOpened(ViewNames::PauseViewModule));
    EXPECT_TRUE(Shell().StartShown());
}

TEST_F(AroundTheRunTest, SettingsRowsChangeByKeysAndAJumpKeyRowTakesTheNextKey) {
    Boot();
    Key("Escape");
    Click(PauseButton(4));  // the pause menu's "Settings"
    ASSERT_TRUE(ViewModuleManager::Instance().IsOpened(ViewNames::SettingsViewModule));
    // The first row is highlighted when the settings open, so no move is needed before changing
    // it. The new value must reach both the preferences and the device, as a fraction: 70 becomes
    // 0.7.
    Key("Left");  // music volume 80 -> 70
    EXPECT_EQ(prefs.GetInt("Settings.MusicVolume"), 70);
    EXPECT_FLOAT_EQ(AudioDevice::MusicVolume(), 0.7f);
    // Nine moves from the first row land on the tenth. A row added or taken out above it would
    // send the keys below to another setting.
    for (int i = 0; i < 9; ++i) Key("Down");  // the second jump key
    Key("Return");
    Key("F12");  // not a key a jump can take: still waiting
    Key("K");
    EXPECT_EQ(Settings::Current().Shown(Settings::Item::JumpKey2), "K");
    EXPECT_TRUE(world.input().IsJumpKey("K"));
    // The new key takes the place of the old one in this slot. It is not added beside it.
    EXPECT_FALSE(world.input().IsJumpKey("Up"));
    Key("Down");
    Key("Right");  // show FPS
    EXPECT_TRUE(Settings::Current().On(Settings::Item::ShowFps));
    // Back to the pause menu, still paused.
    Key("Escape");
    EXPECT_FALSE(ViewModuleManager::Instance().IsOpened(ViewNames::SettingsViewModule));
    EXPECT_TRUE(ViewModuleManager::Instance().IsOpened(ViewNames::PauseViewModule));
    EXPECT_TRUE(Shell().paused());
    // Volume and jump key are shared beyond this test's world, so both go back to their defaults
    // for the tests after it.
    Settings::Current().Set(Settings::Item::MusicVolume, Settings::Default(Settings::Item::MusicVolume));
    Settings::Current().Set(Settings::Item::JumpKey2, Settings::Default(Settings::Item::JumpKey2));
}

TEST_F(AroundTheRunTest, PracticeGoesBackToTheLastCheckpointWithTheMusicThereAndRecordsNothing) {
    Boot();
    Key("Escape");
    Click(PauseButton(2));  // the pause menu's "Practice"
    ASSERT_TRUE(Controller().practice());
    // No run has started, so closing the menu here takes effect at once, where leaving a pause in
    // mid-run counts down first.
    Key("Escape");
    ASSERT_FALSE(Shell().paused());
    Key("Return");
    Steps(60);
    // Drops a checkpoint a second or so into the run. Place and music time are read in the same
    // frame, as the pair the restore has to bring back.
    Key("C");
    ASSERT_EQ(Controller().checkpoints().size(), 1u);
    const float zAt = RoleZ();
    const double musicAt = Music().time();
    ASSERT_GT(musicAt, 0.5);

    ASSERT_GT(RunUntilEnd(2000), 0);
    ASSERT_EQ(Controller().m_state, GameController::State::Fail);
    // The fall has to be clearly beyond the checkpoint, or being near it afterwards would not
    // prove that the role was taken back.
    EXPECT_GT(RoleZ(), zAt + 1);
    // The cast drops a part of a frame, which the 2 extra frames make up for while leaving room
    // for the restore itself.
    Steps(static_cast<int>(GameController::kPracticeRestoreDelay / kDt) + 2);
    EXPECT_EQ(Controller().m_state, GameController::State::Run) << LogText();
    EXPECT_TRUE(LogHas("practice: back to checkpoint 1"));
    EXPECT_FALSE(ViewModuleManager::Instance().IsOpened(ViewNames::LoadingViewModule));  // no curtain
    // Carried on from the checkpoint, the music seeked there.
    EXPECT_NEAR(RoleZ(), zAt, 0.5);
    EXPECT_NEAR(Music().time(), musicAt, 0.05);
    const double speed = Controller().m_playerController->m_speed;
    // The role has run on a little since the restore, hence the wide bound on its place. The
    // stricter test is this one: the distance from the checkpoint must match the music played
    // since then.
    EXPECT_NEAR(RoleZ() - zAt, speed * (Music().time() - musicAt), 0.05);
    // Practice was on from before the start, so neither the run nor its fall may reach the
    // records.
    EXPECT_EQ(LevelRecords::Current().Attempts("Level1"), 0);
    EXPECT_EQ(LevelRecords::Current().Best("Level1"), 0);
    EXPECT_EQ(Card(), "");
}

TEST_F(AroundTheRunTest, PracticeCheckpointsPutTheLevelsOwnClockedSceneryBackInTimeWithTheRun) {
    Boot();
    // Flattens all systems' particles into one list. The comparison below goes index by index, so
    // it also relies on the systems being found in the same order both times.
    auto particles = [&] {
        std::vector<Vec3> at;
        for (ParticleSystem* p : world.FindObjectsOfType<ParticleSystem>(true))
            for (const Particle& q : p->particles()) at.push_back(q.position);
        return at;
    };
    Key("Escape");
    Click(PauseButton(2));  // Practice
    Key("Escape");
    Key("Return");
    Steps(60);
    Key("C");
    ASSERT_EQ(Controller().checkpoints().size(), 1u);
    // Samples are taken 20 frames past the checkpoint, so the scenery must not only be put back
    // but also move on as it did the first time.
    Steps(20);
    const float zLater = RoleZ();
    const std::vector<Vec3> later = particles();
    ASSERT_FALSE(later.empty()) << "the first level has particles running";

    ASSERT_GT(RunUntilEnd(2000), 0);
    // Stops at the very frame that logs the restore. Stepping a fixed time could overshoot the
    // place where the first sample was taken.
    for (int i = 0; i < 200 && !LogHas("practice: back to checkpoint 1"); ++i) world.Step(kDt);
    ASSERT_EQ(Controller().m_state, GameController::State::Run);
    // Runs until the role is back at that place, which at a steady speed is also the same moment
    // of the run. The small slack keeps a rounding difference from costing one frame more.
    for (int i = 0; i < 40 && RoleZ() < zLater - 1e-3f; ++i) world.Step(kDt);
    ASSERT_NEAR(RoleZ(), zLater, 1e-3);
    const std::vector<Vec3> again = particles();
    // An assert, since the loop after it uses one index for both lists.
    ASSERT_EQ(again.size(), later.size());
    for (std::size_t i = 0; i < later.size(); ++i) {
        EXPECT_NEAR(again[i].x, later[i].x, 1e-4) << i;
        EXPECT_NEAR(again[i].y, later[i].y, 1e-4) << i;
        EXPECT_NEAR(again[i].z, later[i].z, 1e-4) << i;
    }
}

TEST_F(PlayTest, AutomaticCheckpointsComeEveryFewBarsOfTheLevelsMusic) {
    // 4 bars of 4 beats: 9.6 s at the first level's 100 bpm, 8.89 s at the second's 108.
    for (auto [level, seconds] : {std::pair{"Level1", 9.6f}, std::pair{"Level2", 16 * 60 / 108.0f}}) {
        LoadLevel(level);
        // Two frames let the freshly loaded level start up before its interval is asked for.
        Frames(2);
        EXPECT_FLOAT_EQ(Controller().AutoCheckpointInterval(), seconds) << level;
    }
}

TEST_F(AroundTheRunTest, MenuMusicPlaysOnALevelsFirstStartScreenAndTheLevelSelectButNotInTheRun) {
    Boot();
    EXPECT_TRUE(Shell().menuMusicPlaying());
    Key("Return");
    EXPECT_FALSE(Shell().menuMusicPlaying());
    // Falls without a jump, to reach the start screen a second time. The level is the same, but by
    // now it is no longer a first visit.
    RunUntilEnd(2000);
    for (int i = 0; i < 300 && !Shell().StartShown(); ++i) world.Step(kDt);
    EXPECT_FALSE(Shell().menuMusicPlaying()) << "after a fall the level's own start screen is quiet";
    Click({-510, -344});  // Levels
    ASSERT_EQ(Current(), StateNames::SelectState);
    // The select is open after the click, but the music is only looked at after one more frame, in
    // which the shell can respond to the change.
    world.Step(kDt);
    EXPECT_TRUE(Shell().menuMusicPlaying());
}

TEST_F(AroundTheRunTest, ThePadsStartPausesAndResumesAndItsBackRestarts) {
    Boot();
    // By itself this name starts nothing. The tap after it stands for the pointer press that goes
    // with the button.
    Key("pad:a");  // named only: in the window the pad's A also presses the pointer
    Tap();
    ASSERT_EQ(Controller().m_state, GameController::State::Run);
    Steps(20);
    Key("pad:start");
    EXPECT_TRUE(Shell().paused());
    // Moves off Resume on purpose: a Start that merely pressed the highlighted entry would restart
    // here, and no countdown would be running.
    Key("pad:dpdown");  // the highlight moves to Restart
    Key("pad:start");
    EXPECT_GT(Shell().countdown(), 0) << "Start resumes whatever is highlighted";
    // Longer than the whole countdown, so the pad's Back below meets a run in progress and not a
    // pause.
    Steps(200);
    EXPECT_FALSE(Shell().paused());
    Key("pad:back");
    EXPECT_TRUE(LogHas("RunShell: restart"));
}
