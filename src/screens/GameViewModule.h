// The in-level HUD: the start button (or, on the very first play, the
// tutorial start button), the current and next level numbers, and a progress
// bar that follows the level controller's progress every 0.5 s of game time.
#pragma once

#include <cstdint>
#include <memory>

#include "app/IViewModule.h"
#include "platform/Object.h"

class Button;
class GameObject;
class Image;
class Text;

class GameViewModule : public IViewModule, public std::enable_shared_from_this<GameViewModule> {
public:
    enum class ViewState : std::int32_t { TutorialStart = 0, Start = 1, Run = 2 };

    GameViewModule() = default;

    ViewNames GetName() const override { return ViewNames::GameViewModule; }
    // The pool's pre-placed HUD root and its named controls.
    GameObject* OnCreate() override;
    void OnOpen(const std::any& data) override;
    // Refreshes the bar once m_progressMaxTime of game time has gathered.
    void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
    void OnClose() override;
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}

    // The bar takes the level controller's progress (kept when there is no level).
    void SetProgress();
    void SetProgress(float progress);
    // Shows the controls of `state` and empties the bar; does not store `state`.
    void SwitchState(ViewState state);
    void OnClickStartButtonHandler();
    void OnClickTutorialStartButtonHandler();

    // What the HUD shows now and on its next opening; callers set it.
    ViewState m_state = ViewState::Start;

    float progressTime() const { return m_progressTime; }
    Image* imageBar() const { return m_imageBar.Get(); }

private:
    void StartRun(const char* logLine);

    Ref<GameObject> m_sceneObject;
    Ref<Button> m_startButton;
    Ref<Button> m_tutorialStartButton;
    Ref<Button> m_restartButton;
    Ref<Button> m_nextButton;
    Ref<Text> m_levelNumber01;
    Ref<Text> m_levelNumber02;
    Ref<Image> m_imageBar;
    // Opens the language choice from the start screen; optional.
    Ref<Button> m_languageButton;
    float m_progressTime = 0;
    float m_progressMaxTime = 0.5f;
};
