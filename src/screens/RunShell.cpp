/*
 * Drives the game around a run. Each frame Tick keeps the overlay, menu music and fullscreen
 * setting in step with the current state, then routes input to the level select, the countdown,
 * the run or the start screen, in that order. TrackAttempt spots a run starting and opens an
 * attempt; a fail, a win, a restart or leaving closes it through m_inAttempt, so its record is
 * closed once. Pausing stops game time until FinishResume or DropPause restores the saved scale.
 * The results go into m_card, which the views read.
 */
#include "screens/RunShell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Display.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "play/MusicController.h"
#include "screens/GameViewModule.h"
#include "screens/LevelRecords.h"
#include "screens/LoadingSelectToGameState.h"
#include "screens/LoadingViewModule.h"
#include "screens/MenuNav.h"
#include "screens/SelectViewModule.h"
#include "screens/Settings.h"
#include "screens/SongLevels.h"
#include "tables/LocalDataManager.h"

HB_REGISTER_COMPONENT(RunShell, Component)

Ref<RunShell> RunShell::Instance;

namespace {
ViewModuleManager& Views() { return ViewModuleManager::Instance(); }

// False while no state is active yet, so callers need no null check of their own.
bool InState(StateNames name) {
    ::State* s = StateManager::Instance().CurrentState();
    return s && s->GetName() == name;
}

// Null when the controller has no music controller or no background source; Pause and FinishResume
// both test for it.
AudioSource* Music(GameController& gc) {
    return gc.m_musicController ? gc.m_musicController->m_background.Get() : nullptr;
}

// Rounds down, so a progress of 0.999 gives 99 and 100 needs the full length. A NaN or infinite
// progress gives 0, because converting such a value to int is undefined.
int Percent(const GameController& gc) {
    const float p = gc.GetProgress();
    return std::isfinite(p) ? static_cast<int>(std::floor(std::clamp(p, 0.0f, 1.0f) * 100)) : 0;
}
}  // namespace

void RunShell::Awake() {
    Instance.Reset(this);
    auto& bus = EventSystemManager::Instance();
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(this, &RunShell::HandleFail));
    bus.RegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(this, &RunShell::HandleWin));
    Settings::Current().Apply();
    // Read after the settings are applied, so that the first Tick does not take their own
    // fullscreen change for one made with the keys.
    m_fullscreenSeen = DisplayRequest::Current().fullscreen;
    Ref<RunShell> self(this);
    // The hook answers true only when a win has asked for the level select, and has then already
    // shown it. It holds a Ref and checks it on each call, since the hook is static and does not
    // belong to this object.
    GameController::s_insteadOfNextLevel = [self] {
        RunShell* shell = self.Get();
        if (!shell || !shell->TakeLevelSelectAfterWin()) return false;
        shell->ShowLevelSelectBehindCurtain();
        return true;
    };
    // Menu music is optional content: a folder without it has quiet menus.
    std::error_code ec;
    auto file = Resources::Resolve(kMenuMusic);
    // This return leaves the rest of Awake undone, so setup that is always needed has to stand
    // above it. m_menuMusic then stays empty, and each use of it checks for that.
    if (!file || !std::filesystem::is_regular_file(*file, ec)) return;
    auto& music = gameObject().AddComponent<AudioSource>();
    music.clipPath = kMenuMusic;
    music.loop = true;
    music.volume = 0.7f;
    m_menuMusic.Reset(&music);
}

bool RunShell::menuMusicPlaying() const { return m_menuMusic && m_menuMusic->isPlaying(); }

void RunShell::OnDestroy() {
    auto& bus = EventSystemManager::Instance();
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(this, &RunShell::HandleFail));
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(this, &RunShell::HandleWin));
    // Time would otherwise stay stopped for the world if the shell goes away during a pause or its
    // countdown.
    if (m_paused) gameObject().world().time().timeScale = m_timeScaleBefore;
    GameController::s_insteadOfNextLevel = nullptr;
}

void RunShell::Update() { Tick(); }

// True only when nothing covers the start screen: game state active, no pause or countdown, no
// curtain, the controller idle and the HUD open but not yet in its run view. Tick, CardNext and
// the overlay all rely on this one test.
bool RunShell::StartShown() const {
    if (!InState(StateNames::GameState) || m_paused || m_countdown > 0) return false;
    if (Views().IsOpened(ViewNames::LoadingViewModule)) return false;
    GameController* gc = GameController::Instance.Get();
    if (!gc || gc->m_state != GameController::State::Idle) return false;
    auto hud = Views().GetViewModule<GameViewModule>(ViewNames::GameViewModule);
    return hud && Views().IsOpened(ViewNames::GameViewModule) && hud->m_state != GameViewModule::ViewState::Run;
}

void RunShell::Tick() {
    World& world = gameObject().world();
    Input& input = world.input();
    const bool inGame = InState(StateNames::GameState);
    // The overlay belongs to the game screen.
    if (inGame && !Views().IsOpened(ViewNames::RunViewModule))
        Views().OpenView(ViewNames::RunViewModule, {}, UILayers::First);
    else if (!inGame && Views().IsOpened(ViewNames::RunViewModule))
        Views().CloseView(ViewNames::RunViewModule);

    // F11 and Alt+Enter switch the window themselves; the setting follows.
    if (const bool full = DisplayRequest::Current().fullscreen; full != m_fullscreenSeen) {
        // Remembered before the setting is compared, so one switch is handled once. When the
        // change came from the setting itself, the two already agree and nothing is written.
        m_fullscreenSeen = full;
        Settings settings = Settings::Current();
        if (settings.On(Settings::Item::Fullscreen) != full) settings.Set(Settings::Item::Fullscreen, full ? 1 : 0);
    }

    GameController* gc = GameController::Instance.Get();
    // Another controller means another level. An attempt still open on the old one is dropped
    // without a record, as its progress can no longer be read, and the last state goes back to
    // Idle so that a run on the new controller counts as a fresh start.
    if (gc != m_lastController.Get()) {
        m_lastController.Reset(gc);
        m_freshLevel = true;
        m_lastState = GameController::State::Idle;
        m_inAttempt = false;
    }
    TrackAttempt(gc);
    // Cleared by the first state other than Idle and set again only by a new controller, so a
    // start screen seen again on the same controller has no menu music.
    if (gc && gc->m_state != GameController::State::Idle) m_freshLevel = false;
    // Menu music on the level select and on a level's first start screen; the
    // level's own music takes the device when its run starts.
    if (AudioSource* menu = m_menuMusic.Get()) {
        // StartShown is false during a pause, so pausing on a fresh start screen fades the menu
        // music out, and resuming starts it again.
        const bool want = InState(StateNames::SelectState) || (StartShown() && m_freshLevel);
        if (want && !menu->isPlaying()) menu->Play();
        if (!want && menu->isPlaying()) menu->FadeOut(0.3);
    }
    // A won level's card offers its choices once the next level stands ready.
    if (m_card.kind == CardKind::Win && !m_card.choices && gc && gc != m_cardController.Get() && inGame &&
        !Views().IsOpened(ViewNames::LoadingViewModule))
        m_card.choices = true;

    if (InState(StateNames::SelectState)) {
        if (MenuUi::BackPressed(input)) {
            LeaveLevelSelect();
            return;
        }
        // Keys and the pad walk the list; a new list (each opening) starts at its top.
        auto select = Views().GetViewModule<SelectViewModule>(ViewNames::SelectViewModule);
        if (select && Views().IsOpened(ViewNames::SelectViewModule)) {
            // The buttons beside the list, from the keys and the pad: Tab or Y
            // switches to the songs and back, Left/Right the songs' difficulty.
            if (ISongLevels::Installed() && (input.KeyDown("Tab") || input.KeyDown("pad:y")))
                select->ShowSongs(!select->showingSongs());
            else if (int h = select->showingSongs() ? MenuNav::Horizontal(input) : 0)
                select->StepDifficulty(h);
            const auto& nodes = select->nodes();
            // The address of the first entry's button stands for the whole list, with 0 for an
            // empty one. A rebuilt list normally has a new first button, so the highlight is made
            // anew; Stale covers buttons that went away without that address changing.
            const auto stamp = nodes.empty() ? 0 : reinterpret_cast<std::uintptr_t>(nodes.front().m_button.Get());
            if (stamp != m_selectNavFor || m_selectNav.Stale()) {
                m_selectNavFor = stamp;
                std::vector<Button*> buttons;
                for (const auto& node : select->nodes()) buttons.push_back(node.m_button.Get());
                m_selectNav.SetButtons(buttons);
                m_selectNav.WalkHidden(true);
            }
            // Read after a possible rebuild, so that only a walk by keys or pad scrolls the list,
            // not the reset of the highlight.
            const int was = m_selectNav.selected();
            m_selectNav.Tick(input);
            // A walk past the shown entries scrolls to the highlight.
            if (m_selectNav.selected() != was) select->ShowEntry(m_selectNav.selected());
        }
        return;
    }
    // Forgetting the list outside the level select makes the next opening differ from the stored
    // stamp, which puts the highlight back at the top.
    m_selectNavFor = 0;
    if (!inGame) return;
    if (Views().IsOpened(ViewNames::SettingsViewModule)) {
        // Noted every frame the settings are open. If they were last seen in frame 100, a pause
        // key is ignored in frame 101 and works again from 102.
        m_settingsFrame = world.time().frameCount;
        return;
    }

    if (m_countdown > 0) {
        // The key that resumed is not also the one that pauses again.
        const bool fresh = world.time().frameCount == m_countdownFrame;
        // Goes back to the menu without calling Pause: m_paused is still true during the
        // countdown, so Pause would return at once and the menu would not open. The saved time
        // scale is kept as it was.
        if (!fresh && (MenuUi::BackPressed(input) || input.KeyDown("P"))) {
            m_countdown = 0;
            Views().OpenView(ViewNames::PauseViewModule, {}, UILayers::First);
            return;
        }
        if (input.KeyDown("R") || input.KeyDown("pad:back")) {
            RestartRun();
            return;
        }
        // Counts in real time, because the game's time scale is still 0 here and scaled time would
        // not advance.
        m_countdown -= Time::unscaledDeltaTime();
        if (m_countdown <= 0) FinishResume();
        return;
    }
    // While the pause menu is up its own view handles the keys, and behind the curtain no run may
    // be started or paused.
    if (m_paused || Views().IsOpened(ViewNames::LoadingViewModule) || !gc) return;

    // The key that closed the pause menu this frame does not open it again.
    // Nor does the key that closed the settings (they may update first).
    const bool pauseKey = world.time().frameCount != m_countdownFrame &&
                          world.time().frameCount > m_settingsFrame + 1 &&
                          (input.KeyDown("Escape") || input.KeyDown("P") || input.KeyDown("pad:start"));
    if (gc->m_state == GameController::State::Run) {
        if (pauseKey || input.FocusLostThisFrame())
            Pause();
        else if (input.KeyDown("R") || input.KeyDown("pad:back"))
            RestartRun();
        else if (gc->practice() && (input.KeyDown("C") || input.KeyDown("pad:x")))
            gc->PlaceCheckpoint();
        return;
    }
    // From here on only the start screen is served; states other than Run and Idle, such as the
    // moments after a fail or a win, take no keys.
    if (gc->m_state != GameController::State::Idle) return;
    if (pauseKey) {
        Pause();
        return;
    }
    if (!StartShown()) return;
    // Jump keys are taps already (Input makes them so); Enter confirms too.
    const bool confirm = input.KeyDown("Return") || input.KeyDown("Keypad Enter");
    if (input.GetPointerDown() || confirm) {
        // Taken here, so the level does not also read it as a jump.
        input.ConsumePointerDown();
        StartFromPill();
        // Opens the attempt in this same frame. HandleFail and HandleWin ignore events outside an
        // attempt, so waiting for the next Tick could lose one raised before then.
        TrackAttempt(gc);
    }
}

// Reacts only to the change into Run, so calling it twice in a frame counts one attempt.
void RunShell::TrackAttempt(GameController* gc) {
    if (!gc) return;
    if (gc->m_state == GameController::State::Run && m_lastState != GameController::State::Run) BeginAttempt(*gc);
    m_lastState = gc->m_state;
}

void RunShell::StartFromPill() {
    auto hud = Views().GetViewModule<GameViewModule>(ViewNames::GameViewModule);
    if (!hud) return;
    // Only a win card that already offers its choices is dropped here; other cards are left to
    // BeginAttempt.
    if (m_card.choices) m_card = {};
    if (AudioSource* menu = m_menuMusic.Get(); menu && menu->isPlaying()) menu->FadeOut(0.3);
    if (hud->m_state == GameViewModule::ViewState::TutorialStart)
        hud->OnClickTutorialStartButtonHandler();
    else
        hud->OnClickStartButtonHandler();
}

void RunShell::BeginAttempt(GameController& gc) {
    // Practice runs are not attempts: nothing is counted or kept.
    if (gc.practice()) return;
    // Kept for the whole attempt, so the result is filed under the level it began on, even if the
    // active scene has changed by then.
    m_attemptLevel = gameObject().world().scenes().activeSceneName();
    m_card = {};
    m_inAttempt = true;
    LevelRecords::Current().BeginAttempt(m_attemptLevel);
}

// Does nothing without an open attempt, so callers need not check. It reads the controller's
// progress at this moment and must therefore run before the run is restarted or abandoned.
void RunShell::EndAttempt(GameController& gc) {
    if (!m_inAttempt) return;
    m_inAttempt = false;
    LevelRecords::Current().EndAttempt(m_attemptLevel, Percent(gc));
}

void RunShell::HandleFail(LocalMessageType, const std::any&) {
    GameController* gc = GameController::Instance.Get();
    // Practice runs never set m_inAttempt, so their falls make no card and no record. Clearing it
    // below also makes a repeated event harmless.
    if (!gc || !m_inAttempt) return;
    Card card;
    card.kind = CardKind::Fail;
    card.level = m_attemptLevel;
    card.percent = Percent(*gc);
    LevelRecords records = LevelRecords::Current();
    card.attempt = records.Attempts(m_attemptLevel);
    m_inAttempt = false;
    // Stores the reached percentage and reports whether it beat the level's earlier best.
    card.newBest = records.EndAttempt(m_attemptLevel, card.percent);
    m_card = card;
    m_cardController.Reset(gc);
}

void RunShell::HandleWin(LocalMessageType, const std::any&) {
    GameController* gc = GameController::Instance.Get();
    if (!gc || !m_inAttempt) return;
    m_inAttempt = false;
    LevelRecords records = LevelRecords::Current();
    records.RecordWin(m_attemptLevel);
    Card card;
    card.kind = IsLastLevel(m_attemptLevel) ? CardKind::AllComplete : CardKind::Win;
    card.level = m_attemptLevel;
    card.percent = 100;
    card.attempt = records.Attempts(m_attemptLevel);
    auto& model = LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance();
    // Takes the first shown row with this scene name. Without one levelID stays 0, which
    // CardReplay treats as nothing to load.
    for (const auto& row : model.GetAllElements())
        if (row && row->levelName == m_attemptLevel && row->isShow == 1) {
            card.levelID = row->id;
            break;
        }
    m_card = card;
    // Tick compares this with the current controller and offers the card's choices only once a
    // different one has taken over.
    m_cardController.Reset(gc);
    // A song's level is no step of the progression: its win goes back to the list.
    m_toSelectAfterWin = card.kind == CardKind::AllComplete || ISongLevels::IsSongScene(m_attemptLevel);
}

// The last shown row in table order wins. With rows A and B shown and C hidden, B is the last
// level and C is not. A table with no shown row has no last level.
bool RunShell::IsLastLevel(const std::string& level) const {
    std::string last;
    auto& model = LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance();
    for (const auto& row : model.GetAllElements())
        if (row && row->isShow == 1) last = row->levelName;
    return !last.empty() && last == level;
}

// Reading the flag clears it, so one win leads to the level select once.
bool RunShell::TakeLevelSelectAfterWin() {
    const bool v = m_toSelectAfterWin;
    m_toSelectAfterWin = false;
    return v;
}

// The state changes while the curtain still hides the screen; the curtain then opens and closes
// its own view when done.
void RunShell::ShowLevelSelectBehindCurtain() {
    StateManager::Instance().ActiveState(StateNames::SelectState);
    auto curtain = Views().GetViewModule<LoadingViewModule>(ViewNames::LoadingViewModule);
    if (curtain && Views().IsOpened(ViewNames::LoadingViewModule))
        curtain->Play(
            LoadingViewModule::LoadingType::Opened,
            [] { ViewModuleManager::Instance().CloseView(ViewNames::LoadingViewModule); }, true);
}

void RunShell::Pause() {
    // A second pause would save the stopped scale of 0 as the one to restore, and the game would
    // stay frozen after resuming.
    if (m_paused) return;
    GameController* gc = GameController::Instance.Get();
    World& world = gameObject().world();
    m_paused = true;
    m_timeScaleBefore = world.time().timeScale;
    world.time().timeScale = 0;
    // On the start screen there is no run to hold, so only time stops and the menu opens; Resume
    // then skips the countdown.
    if (gc && gc->m_state == GameController::State::Run) {
        gc->SetPaused(true);
        if (AudioSource* music = Music(*gc)) music->Pause();
    }
    Log::Info("RunShell: paused");
    Views().OpenView(ViewNames::PauseViewModule, {}, UILayers::First);
}

void RunShell::Resume() {
    if (!m_paused) return;
    Views().CloseView(ViewNames::PauseViewModule);
    // Tick compares against this frame so that the key press that closed the menu does not pause
    // again.
    m_countdownFrame = gameObject().world().time().frameCount;
    GameController* gc = GameController::Instance.Get();
    if (gc && gc->m_state == GameController::State::Run && gc->paused()) {
        // m_paused and the zero time scale stay in force until Tick has counted this down and
        // calls FinishResume.
        m_countdown = kCountdown;
    } else
        FinishResume();
}

void RunShell::FinishResume() {
    m_countdown = 0;
    if (!m_paused) return;
    m_paused = false;
    gameObject().world().time().timeScale = m_timeScaleBefore;
    GameController* gc = GameController::Instance.Get();
    // Only a run that Pause held gets its music started again; a pause on the start screen leaves
    // the music alone.
    if (gc && gc->paused()) {
        gc->SetPaused(false);
        if (AudioSource* music = Music(*gc)) music->Play();
    }
    Log::Info("RunShell: resumed");
}

// Unlike FinishResume it does not start the music again, since the run is about to be replaced or
// left. Also safe to call when nothing is paused.
void RunShell::DropPause() {
    m_countdown = 0;
    Views().CloseView(ViewNames::PauseViewModule);
    if (!m_paused) return;
    m_paused = false;
    gameObject().world().time().timeScale = m_timeScaleBefore;
    if (GameController* gc = GameController::Instance.Get()) gc->SetPaused(false);
}

void RunShell::RestartRun() {
    GameController* gc = GameController::Instance.Get();
    if (!gc) return;
    // Read before the pause is dropped. On the start screen the call only closes the menu, as
    // there is no run to restart.
    const bool running = gc->m_state == GameController::State::Run;
    DropPause();
    if (!running) return;
    EndAttempt(*gc);
    Log::Info("RunShell: restart");
    gc->RestartAttempt();
}

void RunShell::OpenLevels() {
    GameController* gc = GameController::Instance.Get();
    DropPause();
    if (gc && gc->m_state == GameController::State::Run) {
        // The record is closed before the run is abandoned, while the progress still belongs to
        // it.
        EndAttempt(*gc);
        gc->AbandonRun();
    }
    m_card = {};
    StateManager::Instance().ActiveState(StateNames::SelectState);
}

void RunShell::TogglePractice() {
    GameController* gc = GameController::Instance.Get();
    if (!gc) return;
    const bool on = !gc->practice();
    // The attempt in progress ends uncounted beyond what it has reached.
    if (on) EndAttempt(*gc);
    gc->SetPractice(on);
    m_card = {};
    Log::Info(on ? "RunShell: practice on" : "RunShell: practice off");
}

void RunShell::OpenSettings() { Views().OpenView(ViewNames::SettingsViewModule, {}, UILayers::First); }

void RunShell::CloseSettings() { Views().CloseView(ViewNames::SettingsViewModule); }

void RunShell::Quit() {
    Log::Info("RunShell: quit");
    gameObject().world().RequestQuit(0);
}

void RunShell::CardNext() {
    m_card = {};
    // If the start screen is not up, the choice only clears the card. The attempt is opened by
    // TrackAttempt in the next Tick.
    if (StartShown()) StartFromPill();
}

void RunShell::CardReplay() {
    // Copied first, because clearing the card also resets its levelID.
    const int id = m_card.levelID;
    m_card = {};
    if (id == 0) return;
    if (auto loading =
            StateManager::Instance().GetState<LoadingSelectToGameState>(StateNames::LoadingSelectToGameState))
        loading->RequestLevel(id);
    StateManager::Instance().ActiveState(StateNames::LoadingSelectToGameState);
}

void RunShell::CardLevels() { OpenLevels(); }

// Unlike CardReplay it requests no level before entering the loading state.
void RunShell::LeaveLevelSelect() { StateManager::Instance().ActiveState(StateNames::LoadingSelectToGameState); }
