// The per-level controller: owns the five sub-controllers of level play,
// initialises them when the level scene starts, drives them only while the run
// is going, and ends the attempt on the level's fail and win events.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "app/LocalMessageType.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "platform/Routine.h"

class MapController;
class CameraController;
class PlayerController;
class InputController;
class MusicController;
class BaseRole;

class GameController : public Component {
    HB_COMPONENT(GameController)

public:
    HB_NESTED_ENUM(GameController, State, (Idle, 0), (Run, 1), (Fail, 2), (Win, 3))
    HB_NESTED_ENUM(GameController, FailType, (Null, 0), (Fall, 1), (Overcome, 2))

    // The controller of the level being played. Reads empty once that
    // controller is destroyed (its scene replaced), so it never dangles.
    static Ref<GameController> Instance;
    // The running level's role, or null while no level or player is up.
    static BaseRole* CurrentRole();

    Ref<MapController> m_mapController;
    Ref<CameraController> m_cameraController;
    Ref<PlayerController> m_playerController;
    Ref<InputController> m_inputController;
    Ref<MusicController> m_musicController;

    State m_state = State::Idle;
    FailType m_failType = FailType::Null;

    // Publishes Instance and initialises the level.
    void Start() override;
    void Update() override;
    // Also draws the level's authoring view while debug drawing is on.
    void LateUpdate() override;
    void OnDestroy() override;

    void OnInit();
    void OnRefresh();
    // OnRefresh() then OnInit(): the in-place reset after a fail.
    void Restart();
    // Called by the HUD's start buttons; sets Run whatever the state.
    void StartRun();
    // Progress of the role between the map's start (0) and end (1); exactly 1
    // once won; not clamped.
    float GetProgress() const;

    void RegisterEvents();
    void UnRegisterEvents();

    // CC_GAME_FAIL: eventObject holds a FailType (anything else throws
    // std::bad_any_cast before any change).
    void HandlerFail(LocalMessageType type, const std::any& eventObject);
    // CC_GAME_WIN: eventObject is ignored.
    void HandleWin(LocalMessageType type, const std::any& eventObject);

    // Level end sequences, run as waiting routines of this controller.
    Routine WaitOpenReportButton();
    Routine WaitRestart();
    Routine WaitNext();

    // The seconds each step of the end sequences waits (game time).
    static constexpr float kReportDelay = 1.0f;
    static constexpr float kReopenDelay = 0.5f;
    static constexpr float kNextDelay = 0.5f;

    // The scene file this controller was loaded from, for error lines.
    std::string LevelFile() const;

private:
    // Logs the missing references of a broken level scene; false if any.
    bool CheckSetup() const;
    void ReportWin();
    void OnCurtainClosed();
    // Set at start when every required reference is present; a broken level
    // stays idle instead of failing on a missing part.
    bool m_sceneReady = false;
    std::function<void()> m_closeCurtain;
};
