#include "screens/LoadingSelectToGameState.h"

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
#include "tables/LocalDataManager.h"

HB_REGISTER_STATE(LoadingSelectToGameState, 3);

namespace {
const std::string kWho = "LoadingSelectToGameState: ";
// The scene the game starts in. Its launcher builds the whole app, so a level
// row naming it would start another app on every load.
const std::string kStartScene = "Start";

bool IsStartScene(const std::string& sceneName) {
    return std::filesystem::path(SceneManager::SceneResourcePath(sceneName)).lexically_normal() ==
           std::filesystem::path(SceneManager::SceneResourcePath(kStartScene)).lexically_normal();
}
}  // namespace

void LoadingSelectToGameState::OnEnter() {
    ViewModuleManager::Instance().OpenView(ViewNames::LoadingViewModule, LoadingViewModule::LoadingType::Opened,
                                           UILayers::Second);
    m_sceneLoading.reset();
    m_triedFallback = false;
    if (m_requestedLevelID) {
        m_levelID = *m_requestedLevelID;
        m_requestedLevelID.reset();
    } else if (auto level = DataModuleManager::Instance().GetDataModule<LevelDataModule>(DataNames::LevelDataModule)) {
        m_levelID = level->CurrentLevelID();
    } else {
        Log::Error(kWho + "no level data module is registered; loading the first level");
        m_levelID = LevelDataModule::kFirstLevelID;
    }
    if (!StartLoading(m_levelID)) LoadFallback();
}

void LoadingSelectToGameState::OnUpdate(float, float) {
    if (!m_sceneLoading || !m_sceneLoading->isDone) return;
    const bool failed = m_sceneLoading->failed;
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

bool LoadingSelectToGameState::StartLoading(int levelID) {
    const std::string level = "level " + std::to_string(levelID);
    auto row =
        LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance().GetElementById(levelID);
    if (!row) {
        Log::Error(kWho + "the level table has no row for " + level);
        return false;
    }
    const std::string& sceneName = row->levelName;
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
