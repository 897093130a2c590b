/*
 * Drives the in-game HUD through the view manager or through GameState, and reads back which of
 * its buttons are active, its level numbers and its bar. The fixture registers the view and the
 * state, but a test that depends on a stored level number registers the level data itself, after
 * writing the preference. Tests that need a running level put a GameController into the world and
 * set its state by hand. The fixture's destructor clears the controller's static instance, so the
 * next test begins without a level.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "app/DataModuleManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "app/ViewTools.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/GameController.h"
#include "screens/GameState.h"
#include "screens/GameViewModule.h"
#include "screens/LevelDataModule.h"
#include "screens/ScreensTest.h"

namespace {
using ViewState = GameViewModule::ViewState;

class GameViewModuleTest : public ScreensTest {
protected:
    // `views`, `states` and `hud` are declared further down but initialised before this body runs,
    // so they can be used here.
    GameViewModuleTest() {
        LoadShippedPool();
        views.RegisterViewModule(std::make_shared<ViewModuleData>(hud, nullptr));
        states.RegisterState(std::make_shared<GameState>());
    }
    ~GameViewModuleTest() override { GameController::Instance.Reset(); }
    // The number has to be stored before the module is created, because its constructor already
    // derives the level id from it.
    void RegisterLevelData(int levelNum) {
        prefs.SetInt("CurrentLevelNum", levelNum);
        DataModuleManager::Instance().RegisterViewModule(std::make_shared<LevelDataModule>());
    }
    // Finds a control by its bare name anywhere below the HUD's root, so callers need no path. It
    // also works after CloseView, as one test below relies on.
    GameObject& Control(const char* name) {
        GameObject* found = ViewTools::CollectAllSceneObjects(*Root(ViewNames::GameViewModule)).at(name);
        return *found;
    }
    Button& ButtonOf(const char* name) { return *Control(name).GetComponent<Button>(); }
    // Joins the names of the active buttons in list order, with a space between two. One
    // comparison therefore covers all four: "StartButton" also says that the other three are
    // hidden, and "" that none is shown.
    std::string Shown() {
        std::string shown;
        for (const char* name : {"StartButton", "TutorialStartButton", "ReStartButton", "NextButton"})
            if (Control(name).activeSelf()) shown += std::string(shown.empty() ? "" : " ") + name;
        return shown;
    }
    float Bar() { return hud->imageBar()->fillAmount; }
    // A level controller that has won: its progress is exactly 1.
    GameController& WonLevel() {
        GameObject& level = world.CreateObject("Level");
        auto& controller = level.AddComponent<GameController>();
        world.Step(0);  // it publishes itself as it starts
        controller.m_state = GameController::State::Win;
        // Cleared last, so lines logged during the set-up cannot shift positions such as
        // Texts().at(0) in the tests.
        log.Clear();
        return controller;
    }

    ViewModuleManager& views = ViewModuleManager::Instance();
    StateManager& states = StateManager::Instance();
    std::shared_ptr<GameViewModule> hud = std::make_shared<GameViewModule>();
};
}  // namespace

TEST_F(GameViewModuleTest, TheFirstPlayShowsOnlyTheTutorialStartAndLaterOnesOnlyTheStart) {
    RegisterLevelData(0);
    states.ActiveState(StateNames::GameState);
    EXPECT_EQ(Root(ViewNames::GameViewModule)->parent(), views.GetSceneObjectByUILayers(UILayers::First));
    EXPECT_EQ(Shown(), "TutorialStartButton");
    EXPECT_EQ(Bar(), 0);
    // Activating the state that is already current counts as a new entry. The first entry has used
    // up the first-play mark, so from here on the ordinary button shows.
    states.ActiveState(StateNames::GameState);
    EXPECT_EQ(Shown(), "StartButton");
    states.ActiveState(StateNames::GameState);
    EXPECT_EQ(Shown(), "StartButton");
}

TEST_F(GameViewModuleTest, TheLevelNumbersShownAreTheStoredNumberPlusOneAndTwo) {
    RegisterLevelData(4);
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    EXPECT_EQ(Control("LevelNum0").GetComponent<Text>()->text, "5");
    EXPECT_EQ(Control("LevelNum1").GetComponent<Text>()->text, "6");
}

TEST_F(GameViewModuleTest, TheLargestStoredNumberDoesNotWrapAround) {
    // The stored number is 2147483647. Adding one or two to it no longer fits a 32-bit int, so the
    // sums have to be made in a wider type.
    RegisterLevelData(INT_MAX);
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    EXPECT_EQ(Control("LevelNum0").GetComponent<Text>()->text, "2147483648");
    EXPECT_EQ(Control("LevelNum1").GetComponent<Text>()->text, "2147483649");
}

TEST_F(GameViewModuleTest, TheBarFollowsTheLevelEveryHalfSecondOfGameTime) {
    WonLevel();
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    // Frames of 0.2 s reach 0.6 s on the third one, the first past the half second, and 0.6 s
    // again on the sixth, counted from that refresh. The bar is set to 0 before the fourth frame,
    // so the last 1 comes from a second refresh and not from the first.
    const float expected[] = {0, 0, 1, 0, 0, 1};
    for (int frame = 0; frame < 6; ++frame) {
        if (frame == 3) hud->SetProgress(0);
        views.OnUpdate(0.2f, 0.2f);
        EXPECT_EQ(Bar(), expected[frame]) << "frame " << frame + 1;
    }
    // Stopped game time never refreshes it, however much real time passes.
    hud->SetProgress(0);
    // The first argument is the game time step, the second the real one: 2 s of real time pass
    // here, four times the interval.
    for (int frame = 0; frame < 10; ++frame) views.OnUpdate(0, 0.2f);
    EXPECT_EQ(Bar(), 0);
}

TEST_F(GameViewModuleTest, WithoutALevelTheBarKeepsItsValue) {
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    hud->SetProgress(0.25f);
    // Five frames make 1 s, so a refresh does fall due and has to leave the bar alone.
    for (int frame = 0; frame < 5; ++frame) views.OnUpdate(0.2f, 0.2f);
    EXPECT_EQ(Bar(), 0.25f);
}

TEST_F(GameViewModuleTest, ReopeningLeavesExactlyOneListenerPerStartButton) {
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    views.CloseView(ViewNames::GameViewModule);
    EXPECT_EQ(ButtonOf("StartButton").onClick.ListenerCount(), 0u);
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    // Opened again without a close in between. A second listener here would run the start handler
    // twice for one press.
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    EXPECT_EQ(ButtonOf("StartButton").onClick.ListenerCount(), 1u);
    EXPECT_EQ(ButtonOf("TutorialStartButton").onClick.ListenerCount(), 1u);
    EXPECT_EQ(ButtonOf("ReStartButton").onClick.ListenerCount(), 0u);
}

TEST_F(GameViewModuleTest, PressingStartHidesTheButtonsAndStartsTheLevel) {
    GameController& level = WonLevel();
    level.m_state = GameController::State::Idle;
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    // A value other than 0, so the 0 read after the press shows that the press cleared the bar.
    hud->SetProgress(0.5f);
    ButtonOf("StartButton").onClick.Invoke();
    EXPECT_EQ(log.Texts().at(0), "--------------------------->OnClickStartButtonHandler ");
    EXPECT_EQ(hud->m_state, ViewState::Run);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Bar(), 0);

    // The tutorial button does the same with its own line.
    log.Clear();
    // The first press left the HUD in Run with its buttons hidden. This brings the tutorial button
    // back without reopening the view, so the listener added on opening is the one that gets
    // called.
    hud->m_state = ViewState::TutorialStart;
    hud->SwitchState(ViewState::TutorialStart);
    ButtonOf("TutorialStartButton").onClick.Invoke();
    EXPECT_EQ(log.Texts().at(0), "--------------------------->OnClickTutorialStartButtonHandler ");
    EXPECT_EQ(Shown(), "");
}

TEST_F(GameViewModuleTest, PressingStartWithNoLevelKeepsTheButton) {
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    ButtonOf("StartButton").onClick.Invoke();
    // A press that cannot start anything must not use up the button, or the player would have
    // nothing left to press.
    EXPECT_EQ(hud->m_state, ViewState::Start);
    EXPECT_EQ(Shown(), "StartButton");
    EXPECT_EQ(log.lines.back().level, LogLevel::Warning);
}

TEST_F(GameViewModuleTest, AStateOutsideTheEnumerationChangesNothing) {
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
    hud->SetProgress(0.5f);
    hud->SwitchState(static_cast<ViewState>(7));
    EXPECT_EQ(Shown(), "StartButton");
    EXPECT_EQ(Bar(), 0.5f);
}
