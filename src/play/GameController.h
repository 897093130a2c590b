// The per-level controller: owns the five sub-controllers of level play,
// initialises them when the level scene starts, drives them only while the run
// is going, and ends the attempt on the level's fail and win events.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/LocalMessageType.h"
#include "platform/Component.h"
#include "platform/Math.h"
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
    // Holds the run where it is (the player paused): the sub-controllers get no
    // frame calls and taps are not taken; game time is stopped by the caller.
    void SetPaused(bool paused) { m_paused = paused; }
    bool paused() const { return m_paused; }
    // The player asked for a fresh attempt: the attempt ends now and the level
    // resets behind the curtain as after a fail, without the report delay.
    // Only while the run is going (or standing ready); false otherwise.
    bool RestartAttempt();
    // Resets the level in place at once (no curtain), e.g. when the player
    // leaves a paused run for the level select.
    void AbandonRun();

    // --- practice: a fail goes back to the last checkpoint instead of the start
    struct Checkpoint {
        Vec3 player, role, camera;
        float fieldOfView = 0;
        double musicTime = 0;
        // The level's own clocked scenery (clip players, particles, tweens) then.
        std::vector<std::pair<Ref<Component>, std::any>> scenery;
    };
    void SetPractice(bool on);
    bool practice() const { return m_practice; }
    // Places a checkpoint where the role runs now; only while the run is going
    // with the role on the ground. False otherwise.
    bool PlaceCheckpoint();
    const std::vector<Checkpoint>& checkpoints() const { return m_checkpoints; }
    // Checkpoints come by themselves every kCheckpointBars bars of the music
    // (kAutoCheckpoint seconds when its tempo is unknown), at the next moment
    // the role is on the ground.
    static constexpr int kCheckpointBars = 4;
    static constexpr float kAutoCheckpoint = 8.0f;
    float AutoCheckpointInterval() const;
    // A practice fall shows for this long before the run goes on from the checkpoint.
    static constexpr float kPracticeRestoreDelay = 0.6f;
    Routine WaitPracticeRestore();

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
    // The curtain part of the end sequences: closes it, then OnCurtainClosed.
    void CloseCurtain();

    // The seconds each step of the end sequences waits (game time).
    static constexpr float kReportDelay = 1.0f;
    static constexpr float kReopenDelay = 0.5f;
    static constexpr float kNextDelay = 0.5f;
    // Asked by the next-level step once the level number has gone up: true
    // when it has taken the game somewhere else than the next level.
    static std::function<bool()> s_insteadOfNextLevel;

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
    bool m_paused = false;
    bool m_practice = false;
    std::vector<Checkpoint> m_checkpoints;
    float m_sinceCheckpoint = 0;
    // True while a restart the player asked for is closing the curtain.
    bool m_restarting = false;
    std::function<void()> m_closeCurtain;
};
