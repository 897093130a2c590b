#include "app/GameApp.h"

#include <memory>

#include "app/DataModuleManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleData.h"
#include "app/ViewModuleManager.h"
#include "screens/GameState.h"
#include "screens/GameViewModule.h"
#include "screens/LevelDataModule.h"
#include "screens/LoadingGameToSelectState.h"
#include "screens/LoadingSelectToGameState.h"
#include "screens/LoadingViewModule.h"
#include "screens/LoginState.h"
#include "screens/LoginViewModule.h"
#include "screens/PauseViewModule.h"
#include "screens/PlayerDataModule.h"
#include "screens/RunViewModule.h"
#include "screens/SelectState.h"
#include "screens/SelectViewModule.h"
#include "screens/SettingsViewModule.h"

void GameApp::StarUp() {
    RegisterAllDataModules();
    RegisterAllViewModules();
    RegisterAllStates();
}

void GameApp::RegisterAllDataModules() {
    DataModuleManager& data = DataModuleManager::Instance();
    data.RegisterViewModule(std::make_shared<PlayerDataModule>());
    // Its constructor reads the stored level number and, past level 0, the level table.
    data.RegisterViewModule(std::make_shared<LevelDataModule>());
}

void GameApp::RegisterAllViewModules() {
    ViewModuleManager& views = ViewModuleManager::Instance();
    // The roots are made on each view's first opening.
    views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<LoginViewModule>(), nullptr));
    views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<SelectViewModule>(), nullptr));
    views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<LoadingViewModule>(), nullptr));
    views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<GameViewModule>(), nullptr));
    // Around the run: registered after the HUD so they are updated (and drawn) after it.
    views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<RunViewModule>(), nullptr));
    views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<PauseViewModule>(), nullptr));
    views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<SettingsViewModule>(), nullptr));
}

void GameApp::RegisterAllStates() {
    StateManager& states = StateManager::Instance();
    states.RegisterState(std::make_shared<LoginState>());
    states.RegisterState(std::make_shared<SelectState>());
    states.RegisterState(std::make_shared<LoadingSelectToGameState>());
    states.RegisterState(std::make_shared<LoadingGameToSelectState>());
    states.RegisterState(std::make_shared<GameState>());
}
