/*
 * Chooses what to play, loads its scene under the loading view and hands over to GameState.
 * OnEnter tries in turn a song, the one-time first scene, a requested level id and the saved
 * level. A song first becomes a job that UpdateSong polls until its scene can be loaded; the other
 * choices load at once. OnUpdate watches m_sceneLoading in each case, then plays the curtain,
 * whose end runs LoadingOpenHandler. A level that cannot be loaded goes to LoadFallback, while a
 * song that cannot be made leads back to SelectState.
 */
#include "screens/LoadingSelectToGameState.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/DataModuleManager.h"
#include "app/GameApp.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "screens/LevelDataModule.h"
#include "screens/LoadingViewModule.h"
#include "screens/TextIds.h"
#include "tables/LocalDataManager.h"

HB_REGISTER_STATE(LoadingSelectToGameState, 3);

namespace {
const std::string kWho = "LoadingSelectToGameState: ";
// The scene the game starts in. Its launcher builds the whole app, so a level
// row naming it would start another app on every load.
const std::string kStartScene = "Start";

// Compares normalised resource paths instead of names, so a spelling with "." or ".." steps that
// leads to the start scene is caught too. The comparison is purely textual and does not touch the
// disk.
bool IsStartScene(const std::string& sceneName) {
    return std::filesystem::path(SceneManager::SceneResourcePath(sceneName)).lexically_normal() ==
           std::filesystem::path(SceneManager::SceneResourcePath(kStartScene)).lexically_normal();
}
}  // namespace

void LoadingSelectToGameState::OnEnter() {
    ViewModuleManager::Instance().OpenView(ViewNames::LoadingViewModule, LoadingViewModule::LoadingType::Opened,
                                           UILayers::Second);
    // The members outlive one visit to the state, so what the last visit left is cleared before a
    // new choice is made.
    m_sceneLoading.reset();
    m_triedFallback = false;
    // -1 means that no song error is showing; from 0 up, the value is the seconds it has been
    // showing.
    m_songErrorShown = -1;
    // Taking the request empties it, so a later entry does not play the song again. An empty name
    // counts as no request and lets the installed song levels offer one.
    std::string song = m_requestedSong ? *std::exchange(m_requestedSong, std::nullopt) : std::string();
    if (song.empty())
        if (ISongLevels* songs = ISongLevels::Installed()) song = songs->TakeStartSong();
    if (!song.empty()) {
        // A song wins over a requested level, and that request is dropped so it does not surface
        // on a later entry.
        m_requestedLevelID.reset();
        StartSong(song);
        return;
    }
    // Emptied as it is read, so it applies to one entry only. If the scene does not exist, the
    // error is logged and the choice goes on to the levels below.
    if (std::string scene = std::exchange(s_firstScene, {}); !scene.empty()) {
        // Both forms of the name are accepted: "Scenes/Level2" loses its first 7 characters and
        // becomes "Level2".
        if (scene.rfind("Scenes/", 0) == 0) scene.erase(0, 7);
        if (SceneManager::SceneExists(scene)) {
            m_sceneLoading = Engine::world().scenes().LoadSceneAsync(scene);
            return;
        }
        Log::Error(kWho + "there is no scene " + SceneManager::SceneResourcePath(scene) + " to start with");
    }
    if (m_requestedLevelID) {
        m_levelID = *m_requestedLevelID;
        m_requestedLevelID.reset();
    } else if (auto level = DataModuleManager::Instance().GetDataModule<LevelDataModule>(DataNames::LevelDataModule)) {
        m_levelID = level->CurrentLevelID();
    } else {
        Log::Error(kWho + "no level data module is registered; loading the first level");
        m_levelID = LevelDataModule::kFirstLevelID;
    }
    // False means that no load was begun. A load that begins and fails later is caught in OnUpdate
    // instead.
    if (!StartLoading(m_levelID)) LoadFallback();
}

void LoadingSelectToGameState::OnUpdate(float, float unscaledDeltaTime) {
    // Runs before the check below, so a scene load begun by the song is watched from this same
    // update.
    if (m_songJob || m_songErrorShown >= 0) UpdateSong(unscaledDeltaTime);
    if (!m_sceneLoading || !m_sceneLoading->isDone) return;
    const bool failed = m_sceneLoading->failed;
    // Cleared before LoadFallback, which may put a new load here. It also makes the steps below
    // run once per load, not on every update while the curtain plays.
    m_sceneLoading.reset();
    if (failed) {
        // The scene manager has logged why; the curtain stays closed meanwhile.
        LoadFallback();
        return;
    }
    auto curtain = ViewModuleManager::Instance().GetViewModule<LoadingViewModule>(ViewNames::LoadingViewModule);
    // A curtain that could not open (its layer is missing) never reports its end.
    if (!curtain || !ViewModuleManager::Instance().IsOpened(ViewNames::LoadingViewModule)) {
        LoadingOpenHandler();
        return;
    }
    // The curtain calls back later, so it holds the state weakly and does nothing if the state is
    // gone by then.
    std::weak_ptr<LoadingSelectToGameState> self = weak_from_this();
    curtain->Play(
        LoadingViewModule::LoadingType::Opened,
        [self] {
            if (auto state = self.lock()) state->LoadingOpenHandler();
        },
        true);
}

void LoadingSelectToGameState::LoadingOpenHandler() {
    StateManager::Instance().ActiveState(StateNames::GameState);
    ViewModuleManager::Instance().CloseView(ViewNames::LoadingViewModule);
}

// Checks the level's row and scene name before starting the load. Each refusal logs its reason and
// leaves m_sceneLoading alone; true means only that the load has begun.
bool LoadingSelectToGameState::StartLoading(int levelID) {
    const std::string level = "level " + std::to_string(levelID);
    auto row =
        LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance().GetElementById(levelID);
    if (!row) {
        Log::Error(kWho + "the level table has no row for " + level);
        return false;
    }
    const std::string sceneName = row->levelName.str();
    // The name comes from table data, so it is checked before any scene path is made from it. A
    // value returned here is the reason for refusing it.
    if (auto why = Resources::CheckPath(sceneName)) {
        Log::Error(kWho + level + " names the scene \"" + sceneName + "\", which is refused: " + *why);
        return false;
    }
    if (IsStartScene(sceneName)) {
        Log::Error(kWho + level + " names the scene \"" + sceneName +
                   "\", which is refused: it is the start scene, not a level");
        return false;
    }
    if (!SceneManager::SceneExists(sceneName)) {
        Log::Error(kWho + level + " names the scene \"" + sceneName + "\", but there is no file " +
                   SceneManager::SceneResourcePath(sceneName) + ".json in the content folder");
        return false;
    }
    m_sceneLoading = Engine::world().scenes().LoadSceneAsync(sceneName);
    return true;
}

void LoadingSelectToGameState::LoadFallback() {
    const int first = LevelDataModule::kFirstLevelID;
    // Allows one retry per entry. If level 10005 fails, 10000 is tried; if 10000 then fails during
    // loading, OnUpdate comes back here, finds the flag set and the game quits. When 10000 was the
    // level that failed, there is no retry at all.
    if (!m_triedFallback && m_levelID != first) {
        m_triedFallback = true;
        Log::Error(kWho + "level " + std::to_string(m_levelID) + " cannot be played; loading the first level " +
                   std::to_string(first) + " instead");
        m_levelID = first;
        if (StartLoading(first)) return;
    }
    Log::Error(kWho + "no playable level (the first level " + std::to_string(first) +
               " cannot be loaded either); the game stops");
    Engine::world().RequestQuit(1);
}

void LoadingSelectToGameState::StartSong(const std::string& file) {
    ISongLevels* songs = ISongLevels::Installed();
    // The title is the file name without folder or extension: "music/My Song.ogg" gives "My Song".
    // The full path is kept as well, because UpdateSong cuts it from error texts.
    m_songTitle = std::filesystem::path(file).stem().string();
    m_songFile = file;
    if (!songs) {
        Log::Error(kWho + "no song levels in this game; \"" + file + "\" cannot be played");
        // Starts the error wait, so UpdateSong goes back to the select state after 3 seconds.
        m_songErrorShown = 0;
        return;
    }
    const ISongLevels::Difficulty difficulty = ISongLevels::Chosen();
    Log::Info(kWho + "making the level of the song " + file);
    m_songJob = songs->Make(file, difficulty);
}

namespace {
// Looked up afresh at each use and possibly null, so callers test the result.
LoadingViewModule* Curtain() {
    return ViewModuleManager::Instance().GetViewModule<LoadingViewModule>(ViewNames::LoadingViewModule).get();
}
}  // namespace

// Needs either a job or a running error wait, which OnUpdate checks before calling; without a wait
// the code below uses m_songJob untested.
void LoadingSelectToGameState::UpdateSong(float unscaledDeltaTime) {
    if (m_songErrorShown >= 0) {
        // Long enough to read, then back to the list the song came from.
        m_songErrorShown += unscaledDeltaTime;
        if (m_songErrorShown < 3.0f) return;
        // Ends the wait before the state switch, so the return to the list is asked for once.
        m_songErrorShown = -1;
        if (LoadingViewModule* curtain = Curtain()) curtain->SetMessage(0);
        StateManager::Instance().ActiveState(StateNames::SelectState);
        if (LoadingViewModule* curtain = Curtain())
            curtain->Play(
                LoadingViewModule::LoadingType::Opened,
                [] { ViewModuleManager::Instance().CloseView(ViewNames::LoadingViewModule); }, true);
        return;
    }
    // A fixed-step run must see the level appear on the same step every time.
    if (Engine::world().scenes().WaitsForBackgroundLoads()) m_songJob->Wait();
    // Returns on each update until the job is done. The percentage is cut, not rounded: a progress
    // of 0.567 shows as 56.
    if (!m_songJob->Done()) {
        if (LoadingViewModule* curtain = Curtain())
            curtain->SetMessage(TextIds::kMakingSongLevel,
                                {m_songTitle, std::to_string(static_cast<int>(m_songJob->Progress() * 100))});
        return;
    }
    // Moving the job out leaves m_songJob null, which stops the polling, and frees the job on
    // every return below.
    std::unique_ptr<ISongLevels::Job> job = std::move(m_songJob);
    if (!job->Error().empty()) {
        Log::Error(kWho + "the song cannot be played: " + job->Error());
        // The curtain names the song by its title; the log has the whole path.
        std::string why = job->Error();
        // Cuts the leading path and the two characters ": ". For the file "a/b.ogg", the error
        // "a/b.ogg: no audio" becomes "no audio"; an error without that prefix is shown whole.
        if (why.rfind(m_songFile + ": ", 0) == 0) why.erase(0, m_songFile.size() + 2);
        if (LoadingViewModule* curtain = Curtain()) curtain->SetMessage(TextIds::kSongCannotPlay, {m_songTitle, why});
        m_songErrorShown = 0;
        return;
    }
    if (LoadingViewModule* curtain = Curtain()) curtain->SetMessage(0);
    const std::string scene = job->SceneName();
    if (!SceneManager::SceneExists(scene)) {
        Log::Error(kWho + "the song's level " + scene + " has no scene file");
        m_songErrorShown = 0;
        return;
    }
    // From here the song's scene takes the same way as a level's: OnUpdate waits for it and then
    // plays the curtain.
    m_sceneLoading = Engine::world().scenes().LoadSceneAsync(scene);
}
