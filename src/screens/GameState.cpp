/*
 * Opens the in-level HUD when a level begins and closes it on leaving, picking its start button
 * first.
 */
#include "screens/GameState.h"

#include "app/DataModuleManager.h"
#include "app/GameApp.h"
#include "app/ViewModuleManager.h"
#include "screens/GameViewModule.h"
#include "screens/LevelDataModule.h"

HB_REGISTER_STATE(GameState, 5);

void GameState::OnEnter() {
    ViewModuleManager& views = ViewModuleManager::Instance();
    auto level = DataModuleManager::Instance().GetDataModule<LevelDataModule>(DataNames::LevelDataModule);
    // Set before OpenView, because the HUD applies m_state as it opens. IsFirst() writes its key
    // when read, so a second call would answer false.
    if (auto hud = views.GetViewModule<GameViewModule>(ViewNames::GameViewModule))
        hud->m_state =
            level && level->IsFirst() ? GameViewModule::ViewState::TutorialStart : GameViewModule::ViewState::Start;
    views.OpenView(ViewNames::GameViewModule, {}, UILayers::First);
}

void GameState::OnExit() { ViewModuleManager::Instance().CloseView(ViewNames::GameViewModule); }
