/*
 * Binds the in-level HUD to a pooled root and drives its buttons, level numbers and progress bar.
 * OnCreate finds the controls by name, and OnOpen wires the listeners, fills in the numbers and
 * applies m_state. A start click goes through StartRun, which switches the HUD to Run before it
 * starts the level controller; from then on OnUpdate polls that controller for progress. The
 * controls are tested before use, so a missing one does not stop the others from working.
 */
#include "screens/GameViewModule.h"

#include <string>

#include "app/DataModuleManager.h"
#include "app/GameApp.h"
#include "app/ViewModuleManager.h"
#include "app/ViewTools.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/GameController.h"
#include "screens/LevelDataModule.h"

HB_REGISTER_VIEW_MODULE(GameViewModule, 4);

namespace {
// Looks up a control the HUD is expected to have. A missing one is logged but still returned as
// null, so OnCreate carries on and the view opens without it.
template <class T>
T* Find(const std::map<std::string, GameObject*>& objects, const std::string& name, const GameObject& root) {
    T* found = ViewTools::GetComponentByName<T>(objects, name);
    if (!found) Log::Error("GameViewModule: the HUD root \"" + root.name() + "\" has no control \"" + name + "\"");
    return found;
}

// Switches the button's whole object and ignores an empty Ref, which lets SwitchState name every
// button without checking it.
void Show(const Ref<Button>& button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}
}  // namespace

GameObject* GameViewModule::OnCreate() {
    GameObject* root = ViewTools::PooledRoot(&UIPool::m_gameUI, "GameViewModule", "m_gameUI");
    if (!root) return nullptr;
    m_sceneObject.Reset(root);
    auto objects = ViewTools::CollectAllSceneObjects(*root);
    m_startButton.Reset(Find<Button>(objects, "StartButton", *root));
    m_tutorialStartButton.Reset(Find<Button>(objects, "TutorialStartButton", *root));
    m_restartButton.Reset(Find<Button>(objects, "ReStartButton", *root));
    m_nextButton.Reset(Find<Button>(objects, "NextButton", *root));
    m_levelNumber01.Reset(Find<Text>(objects, "LevelNum0", *root));
    m_levelNumber02.Reset(Find<Text>(objects, "LevelNum1", *root));
    m_imageBar.Reset(Find<Image>(objects, "ImageBar", *root));
    // Looked up without Find, so a HUD that has no language button logs no error.
    m_languageButton.Reset(ViewTools::GetComponentByName<Button>(objects, "LanguageButton"));
    return root;
}

void GameViewModule::OnOpen(const std::any&) {
    // Only this view wires these buttons: clearing first keeps one listener
    // each even if the HUD is opened again while open.
    std::weak_ptr<GameViewModule> self = weak_from_this();
    // The listeners hold the view weakly: a button does not keep the view alive, and a click that
    // comes after the view is gone does nothing.
    if (m_startButton) {
        m_startButton->onClick.RemoveAllListeners();
        m_startButton->onClick.AddListener([self] {
            if (auto hud = self.lock()) hud->OnClickStartButtonHandler();
        });
    }
    if (m_tutorialStartButton) {
        m_tutorialStartButton->onClick.RemoveAllListeners();
        m_tutorialStartButton->onClick.AddListener([self] {
            if (auto hud = self.lock()) hud->OnClickTutorialStartButtonHandler();
        });
    }
    if (m_languageButton) {
        m_languageButton->onClick.RemoveAllListeners();
        m_languageButton->onClick.AddListener(
            [] { ViewModuleManager::Instance().OpenView(ViewNames::LanguageViewModule, {}, UILayers::First); });
    }
    // Stays 0 when there is no data module. The stored number counts from 0, so 0 shows as 1 and
    // 2, and 4 shows as 5 and 6.
    int levelNum = 0;
    if (auto level = DataModuleManager::Instance().GetDataModule<LevelDataModule>(DataNames::LevelDataModule))
        levelNum = level->CurrentLevelNum();
    // Widened: a stored number at the top of the int range must not wrap.
    if (m_levelNumber01) m_levelNumber01->text = std::to_string(static_cast<long long>(levelNum) + 1);
    if (m_levelNumber02) m_levelNumber02->text = std::to_string(static_cast<long long>(levelNum) + 2);
    SwitchState(m_state);
}

// m_state is left as it is, so the next opening shows the last stored state unless a caller sets
// another first, as GameState does.
void GameViewModule::OnClose() {
    if (m_startButton) m_startButton->onClick.RemoveAllListeners();
    if (m_tutorialStartButton) m_tutorialStartButton->onClick.RemoveAllListeners();
    if (m_languageButton) m_languageButton->onClick.RemoveAllListeners();
}

void GameViewModule::OnUpdate(float deltaTime, float) {
    m_progressTime += deltaTime;
    if (m_progressTime < m_progressMaxTime) return;
    SetProgress();
    // The excess is dropped, not carried over: with steps of 0.2 s the bar is refreshed at 0.6 s
    // and next at 1.2 s.
    m_progressTime = 0;
}

void GameViewModule::SetProgress() {
    if (GameController* controller = GameController::Instance.Get()) SetProgress(controller->GetProgress());
}

void GameViewModule::SetProgress(float progress) {
    if (m_imageBar) m_imageBar->fillAmount = progress;
}

void GameViewModule::SwitchState(ViewState state) {
    switch (state) {
        case ViewState::TutorialStart:
            Show(m_startButton, false);
            Show(m_tutorialStartButton, true);
            break;
        case ViewState::Start:
            Show(m_startButton, true);
            Show(m_tutorialStartButton, false);
            break;
        case ViewState::Run:
            Show(m_startButton, false);
            Show(m_tutorialStartButton, false);
            break;
        // A value outside the enum's three returns before the shared steps below, leaving buttons
        // and bar untouched.
        default:
            return;
    }
    Show(m_restartButton, false);
    Show(m_nextButton, false);
    // The language is chosen before a run, not during one.
    Show(m_languageButton, state != ViewState::Run);
    // The language view may still be open from the start screen and must not stay up during the
    // run.
    if (state == ViewState::Run) ViewModuleManager::Instance().CloseView(ViewNames::LanguageViewModule);
    // m_progressTime is not reset here, so the first refresh after a switch can come sooner than a
    // full interval.
    SetProgress(0);
}

void GameViewModule::OnClickStartButtonHandler() { StartRun("--------------------------->OnClickStartButtonHandler "); }

void GameViewModule::OnClickTutorialStartButtonHandler() {
    StartRun("--------------------------->OnClickTutorialStartButtonHandler ");
}

void GameViewModule::StartRun(const char* logLine) {
    Log::Info(logLine);
    GameController* controller = GameController::Instance.Get();
    if (!controller) {
        // No level to start (its scene failed or is gone): keep the button.
        Log::Warning("GameViewModule: there is no level controller to start");
        return;
    }
    // Stored as well as shown: OnOpen applies m_state, so a HUD opened again during the run does
    // not bring the start button back.
    m_state = ViewState::Run;
    SwitchState(ViewState::Run);
    controller->StartRun();
}
