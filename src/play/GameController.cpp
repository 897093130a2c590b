/*
 * Runs a level attempt as a small state machine: Idle after set-up, Run while playing, then Fail
 * or Win. Start() checks the scene's references, and m_sceneReady gates set-up, running and
 * resetting from then on. Update() drives input and map; LateUpdate() drives player, music and
 * camera and places practice checkpoints. The fail and win events start waiting routines that lead
 * through the curtain to a reset or the next level, or straight back to a checkpoint in practice.
 * OnInit() registers those events and OnRefresh() drops them, so a reset must call both, in the
 * order Restart() does.
 */
#include "play/GameController.h"

#include <optional>
#include <string>

#include "analytics/QRLAnalyticsManager.h"
#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "platform/GameClocked.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/RunRecording.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "play/AuthoringView.h"
#include "play/BaseRole.h"
#include "play/CameraController.h"
#include "play/ILevelScreens.h"
#include "play/InputController.h"
#include "play/MapController.h"
#include "play/MusicController.h"
#include "play/PlayerController.h"

HB_REGISTER_COMPONENT(GameController, Component, HB_FIELD(GameController, m_mapController),
                      HB_FIELD(GameController, m_cameraController), HB_FIELD(GameController, m_playerController),
                      HB_FIELD(GameController, m_inputController), HB_FIELD(GameController, m_musicController))

Ref<GameController> GameController::Instance;
// While this is empty, WaitNext() goes on to the loading state without asking.
std::function<bool()> GameController::s_insteadOfNextLevel;

namespace {
const char* EnumText(GameController::FailType t) {
    // The null pointer only carries the enum's type to ReflectEnum.
    const char* n = ReflectEnum(static_cast<GameController::FailType*>(nullptr)).EnumName(static_cast<std::int32_t>(t));
    // HandlerFail() appends the result to a string, so it must not be null for a value that has no
    // name.
    return n ? n : "?";
}
}  // namespace

std::string GameController::LevelFile() const {
    const std::string& scene = gameObject().world().scenes().activeSceneName();
    return scene.empty() ? "level \"" + name() + "\"" : SceneManager::SceneResourcePath(scene) + ".json";
}

bool GameController::CheckSetup() const {
    std::string missing;
    // Adds a comma only between names: a map without both ends gives "m_mapController.m_start,
    // m_mapController.m_end".
    auto need = [&missing](bool present, const char* what) {
        if (!present) missing += missing.empty() ? what : std::string(", ") + what;
    };
    need(static_cast<bool>(m_mapController), "m_mapController");
    need(static_cast<bool>(m_cameraController), "m_cameraController");
    need(static_cast<bool>(m_playerController), "m_playerController");
    need(static_cast<bool>(m_inputController), "m_inputController");
    need(static_cast<bool>(m_musicController), "m_musicController");
    // Parts of a controller are checked only when the controller itself is there; otherwise its
    // own name is already listed.
    if (m_playerController)
        need(static_cast<bool>(m_playerController->m_currentRole), "m_playerController.m_currentRole");
    if (m_mapController) {
        need(static_cast<bool>(m_mapController->m_start), "m_mapController.m_start");
        need(static_cast<bool>(m_mapController->m_end), "m_mapController.m_end");
        need(static_cast<bool>(m_mapController->m_gridGroup), "m_mapController.m_gridGroup");
    }
    if (missing.empty()) return true;
    Log::Error(LevelFile() + ": GameController \"" + name() + "\" cannot run the level, it is missing " + missing);
    return false;
}

void GameController::Start() {
    Instance.Reset(this);
    // Must come before OnInit(), which does nothing but reset the state when this is false.
    m_sceneReady = CheckSetup();
    OnInit();
}

void GameController::OnInit() {
    m_state = State::Idle;
    m_failType = FailType::Fall;
    if (!m_sceneReady) return;
    // From here to the next set-up is one attempt at this level.
    if (RunRecording* rec = RunRecording::Current())
        rec->LevelReady(gameObject().world().scenes().activeSceneName(), PreferenceStore::Current().Values());
    // The player is set up against the map controller, the one sub-controller that is handed
    // another.
    m_playerController->OnInit(*m_mapController);
    m_musicController->OnInit();
    m_mapController->OnInit();
    m_inputController->OnInit();
    m_cameraController->OnInit();
    // Comes last, so a fail or win event is handled only once the sub-controllers are set up.
    RegisterEvents();
}

void GameController::RegisterEvents() {
    auto& bus = EventSystemManager::Instance();
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(this, &GameController::HandlerFail));
    bus.RegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(this, &GameController::HandleWin));
}

void GameController::UnRegisterEvents() {
    auto& bus = EventSystemManager::Instance();
    // Repeats the pairs of RegisterEvents(). A handler added there needs its line here too, or it
    // stays on the bus after a reset and after this controller is destroyed.
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(this, &GameController::HandlerFail));
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(this, &GameController::HandleWin));
}

void GameController::StartRun() {
    if (!m_sceneReady) {
        Log::Error(LevelFile() + ": the run cannot start, the level is not set up (see the error above)");
        return;
    }
    // From here Update() and LateUpdate() start passing frames on; until then they return early or
    // skip the run part.
    m_state = State::Run;
    m_playerController->OnStartRun();
    m_musicController->OnStartRun();
    m_inputController->SetListen(true);
}

void GameController::OnRefresh() {
    if (!m_sceneReady) return;
    m_mapController->OnRefresh();
    m_inputController->OnRefresh();
    m_cameraController->OnRefresh();
    m_playerController->OnRefresh();
    m_musicController->OnRefresh();
    // The next OnInit() registers again; without this each reset would add another pair of
    // handlers.
    UnRegisterEvents();
}

void GameController::Restart() {
    OnRefresh();
    OnInit();
}

BaseRole* GameController::CurrentRole() {
    // Static callers may ask between levels, so both the controller and its player are checked
    // before the role is read.
    GameController* gc = Instance.Get();
    return gc && gc->m_playerController ? gc->m_playerController->m_currentRole.Get() : nullptr;
}

void GameController::Update() {
    // A fail, a win or a pause stops the sub-controllers here and in LateUpdate(); the state alone
    // is enough to freeze the run.
    if (m_state != State::Run || !m_sceneReady || m_paused) return;
    m_inputController->OnUpdate(Time::deltaTime());
    m_mapController->OnUpdate(Time::deltaTime());
}

void GameController::LateUpdate() {
    if (m_state == State::Run && m_sceneReady && !m_paused) {
        // The player moves before the camera, so the camera follows this frame's position and not
        // the last one.
        m_playerController->OnUpdate(Time::deltaTime());
        m_musicController->OnUpdate(Time::deltaTime());
        m_cameraController->OnUpdate(Time::deltaTime());
        if (m_practice) {
            m_sinceCheckpoint += Time::deltaTime();
            // The counter is cleared only when a checkpoint is really placed. With an interval of
            // 8 seconds and the role in the air at 8.0, this is tried again each frame and
            // succeeds on landing, say at 8.3.
            if (m_sinceCheckpoint >= AutoCheckpointInterval()) PlaceCheckpoint();
        }
    }
    // After the frame's movement and in every play state, so the designer
    // sees the level standing as well as running.
    if (DebugDraw::enabled() && m_mapController) AuthoringView::Draw(*m_mapController);
}

void GameController::OnDestroy() { UnRegisterEvents(); }

float GameController::GetProgress() const {
    if (m_state == State::Win) return 1;
    if (!m_mapController || !m_playerController || !m_playerController->m_currentRole) return 0;
    // Only the role's z counts: the run goes along that axis.
    return m_mapController->GetProgress(m_playerController->m_currentRole->transform().position().z);
}

void GameController::HandlerFail(LocalMessageType, const std::any& eventObject) {
    // A wrong event object throws here, before anything has changed.
    FailType failType = std::any_cast<FailType>(eventObject);
    // Stored before the state test, so a second fail event still updates the reason but does not
    // start a second end sequence.
    m_failType = failType;
    if (m_state == State::Fail) return;
    if (m_musicController) m_musicController->OnFail(failType);
    if (m_playerController) m_playerController->OnFail(failType);
    if (m_cameraController) m_cameraController->OnFail(failType);
    Log::Info(name() + " , " + EnumText(failType));
    // Practice without a checkpoint yet takes the ordinary way through the curtain to the start.
    StartCoroutine(m_practice && !m_checkpoints.empty() ? WaitPracticeRestore() : WaitOpenReportButton());
    m_state = State::Fail;
}

void GameController::HandleWin(LocalMessageType, const std::any&) {
    // Set first: GetProgress() then reads exactly 1, and OnCurtainClosed() uses the state to
    // choose the next level over a reset.
    m_state = State::Win;
    ReportWin();
    if (m_musicController) m_musicController->OnWin();
    if (m_playerController) m_playerController->OnWin();
    if (m_cameraController) m_cameraController->OnWin();
    StartCoroutine(WaitOpenReportButton());
}

void GameController::ReportWin() {
    ILevelScreens* screens = ILevelScreens::Installed();
    const std::optional<int> levelID = screens ? screens->CurrentLevelID() : std::nullopt;
    // A level played without the screens, or without a number, has nothing to report.
    if (!levelID) return;
    HostStringMap info{{"levelid", std::to_string(*levelID)}};
    // A failing SDK must not stop the win: the level still advances.
    try {
        QRLAnalyticsManager::trackEvent("af_success", info);
    } catch (const std::exception&) {
        // An SDK's own message may quote its keys, so it is not logged.
        Log::Error("[QuorilSDK QRLAnalyticSDK]: the win report failed in an SDK call");
    }
}

Routine GameController::WaitOpenReportButton() {
    // Shared by fail and win; what follows the curtain is decided by m_state in OnCurtainClosed().
    co_await WaitSeconds{kReportDelay};
    CloseCurtain();
}

void GameController::CloseCurtain() {
    // The curtain may finish after the scene was replaced. The weak reference then reads empty and
    // the callback does nothing, where a plain this would dangle.
    Ref<GameController> self(this);
    auto finished = [self] {
        if (GameController* gc = self.Get()) gc->OnCurtainClosed();
    };
    // Without a curtain to close (a level played on its own) the attempt
    // still ends: the sequence goes on at once.
    if (ILevelScreens* screens = ILevelScreens::Installed())
        screens->CloseCurtain(finished);
    else
        finished();
}

bool GameController::RestartAttempt() {
    // m_restarting refuses a second request while the curtain is still closing; OnCurtainClosed()
    // clears it.
    if (!m_sceneReady || m_restarting || (m_state != State::Run && m_state != State::Idle)) return false;
    m_paused = false;
    m_restarting = true;
    // Null marks an end that the role did not cause. The calls are made directly, not through the
    // fail event, so HandlerFail() does not start its delayed sequence as well.
    if (m_musicController) m_musicController->OnFail(FailType::Null);
    if (m_playerController) m_playerController->OnFail(FailType::Null);
    if (m_cameraController) m_cameraController->OnFail(FailType::Null);
    // Must be set before CloseCurtain(): with no screens installed that call resets the level at
    // once and leaves it Idle, which a later assignment would overwrite. It also makes
    // HandlerFail() ignore fails that arrive behind the curtain, apart from their reason.
    m_state = State::Fail;
    CloseCurtain();
    return true;
}

void GameController::AbandonRun() {
    if (!m_sceneReady || m_state == State::Win) return;
    // Stops a pending end sequence before the reset. Leaving 0.3 seconds after a fail would
    // otherwise let the curtain close 0.7 seconds later on the fresh level.
    StopAllCoroutines();
    m_paused = false;
    if (m_musicController) m_musicController->OnFail(FailType::Null);
    Restart();
}

void GameController::SetPractice(bool on) {
    m_practice = on;
    // Cleared when switching on as well as off, so practice begins without old checkpoints.
    // Nothing else removes them: they outlast Restart(), and repeated fails go back to the same
    // last one.
    m_checkpoints.clear();
    m_sinceCheckpoint = 0;
}

float GameController::AutoCheckpointInterval() const {
    // Bars of 1.5 seconds give 4 * 1.5 = 6 seconds between checkpoints.
    if (m_musicController)
        if (auto bar = m_musicController->BarSeconds()) return static_cast<float>(kCheckpointBars * *bar);
    return kAutoCheckpoint;
}

bool GameController::PlaceCheckpoint() {
    BaseRole* role = CurrentRole();
    // Only a moving role on the ground is accepted, because a checkpoint stores positions but no
    // vertical speed; a jump could not be resumed from it.
    if (!m_sceneReady || m_state != State::Run || m_paused || !role || role->m_state != BaseRole::State::Move ||
        !role->IsGround())
        return false;
    Checkpoint c;
    c.player = m_playerController->transform().position();
    c.role = role->transform().position();
    if (Camera* cam = m_cameraController->m_camera.Get()) {
        c.camera = cam->transform().position();
        c.fieldOfView = cam->fieldOfView;
    }
    if (m_musicController->m_background) c.musicTime = m_musicController->m_background->time();
    // Passing true asks for inactive objects too, since scenery that is switched off now still has
    // a clock to put back.
    for (GameClocked* g : gameObject().world().FindObjectsOfType<GameClocked>(true)) {
        auto* comp = dynamic_cast<Component*>(g);
        // Objects of other loaded scenes are not part of the level and keep their own time.
        if (!comp || comp->gameObject().scene() != gameObject().scene()) continue;
        std::any saved = g->SaveClock();
        // An empty value means the object has nothing to restore. The reference is kept weak, as
        // the object may be gone by the time of the restore.
        if (saved.has_value()) c.scenery.emplace_back(Ref<Component>(comp), std::move(saved));
    }
    m_checkpoints.push_back(std::move(c));
    m_sinceCheckpoint = 0;
    Log::Info("practice: checkpoint " + std::to_string(m_checkpoints.size()));
    return true;
}

Routine GameController::WaitPracticeRestore() {
    co_await WaitSeconds{kPracticeRestoreDelay};
    // SetPractice() may have cleared the list during the wait, and back() needs at least one
    // entry.
    if (m_checkpoints.empty()) co_return;
    const Checkpoint c = m_checkpoints.back();
    // The level as at its start, then the run carried to the checkpoint: the
    // distance-driven scenery follows the player's distance by itself.
    Restart();
    // The saved values go in after this, because the reset and the start of the run put player,
    // camera and music at their own starting values. With a saved music time of 12.0 and a frame
    // of 0.016, the music is set to 12.016, matching the step the player still takes in this
    // frame.
    StartRun();
    m_playerController->transform().SetPosition(c.player);
    if (BaseRole* role = CurrentRole()) role->transform().SetPosition(c.role);
    if (Camera* cam = m_cameraController->m_camera.Get()) {
        cam->transform().SetPosition(c.camera);
        cam->fieldOfView = c.fieldOfView;
        if (Camera* back = m_cameraController->m_backgroundCamera.Get()) back->fieldOfView = c.fieldOfView;
    }
    // This frame's music has been played already, its run step is still to come.
    if (m_musicController->m_background) m_musicController->m_background->SetTime(c.musicTime + Time::deltaTime());
    // So has the scenery's update: put back as it was, it takes this step too.
    for (const auto& [ref, saved] : c.scenery)
        if (Component* comp = ref.Get()) {
            // The cast cannot give null: PlaceCheckpoint() stores only components found as
            // GameClocked.
            dynamic_cast<GameClocked*>(comp)->RestoreClock(saved);
            if (comp->isActiveAndEnabled()) comp->Update();
        }
    // Counts a full interval from the restore. A fail 5 seconds after the checkpoint would
    // otherwise bring the next one after only 3 of 8 seconds.
    m_sinceCheckpoint = 0;
    Log::Info("practice: back to checkpoint " + std::to_string(m_checkpoints.size()));
}

void GameController::OnCurtainClosed() {
    // Cleared on both paths, so the next attempt can be restarted again.
    m_restarting = false;
    if (m_state == State::Win) {
        StartCoroutine(WaitNext());
        return;
    }
    // Resets the level that is current now, which need not be this controller if another has
    // started since.
    if (GameController* current = Instance.Get()) current->Restart();
    if (ILevelScreens* screens = ILevelScreens::Installed()) screens->ShowStart();
    StartCoroutine(WaitRestart());
}

Routine GameController::WaitRestart() {
    co_await WaitSeconds{kReopenDelay};
    // Looked up after the wait, as the screens may have changed meanwhile; with none there is no
    // curtain to open.
    ILevelScreens* screens = ILevelScreens::Installed();
    if (!screens) co_return;
    // Built once and reused by later restarts; it captures nothing and finds the screens anew when
    // called.
    if (!m_closeCurtain)
        m_closeCurtain = [] {
            if (ILevelScreens* s = ILevelScreens::Installed()) s->CloseCurtainView();
        };
    screens->OpenCurtain(m_closeCurtain);
}

Routine GameController::WaitNext() {
    co_await WaitSeconds{kNextDelay};
    // Advancing comes before s_insteadOfNextLevel is asked, so that callback sees the new level
    // number.
    if (ILevelScreens* screens = ILevelScreens::Installed()) screens->AdvanceLevel();
    // The state type below is written ::State because plain State would mean this class's own
    // enum.
    auto& states = StateManager::Instance();
    // The screens may take the game elsewhere (after the last level, to the list of levels).
    if (s_insteadOfNextLevel && s_insteadOfNextLevel()) co_return;
    // Only the app registers the loading state; a level played on its own stops here.
    if (states.GetState<::State>(StateNames::LoadingSelectToGameState))
        states.ActiveState(StateNames::LoadingSelectToGameState);
}
