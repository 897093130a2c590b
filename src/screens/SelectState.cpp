/*
 * Opens the level select view on the first UI layer when the state is entered and closes it on
 * leaving.
 */
#include "screens/SelectState.h"

#include "app/GameApp.h"
#include "app/ViewModuleManager.h"

HB_REGISTER_STATE(SelectState, 2);

void SelectState::OnEnter() {
    ViewModuleManager::Instance().OpenView(ViewNames::SelectViewModule, {}, UILayers::First);
}

void SelectState::OnExit() { ViewModuleManager::Instance().CloseView(ViewNames::SelectViewModule); }
