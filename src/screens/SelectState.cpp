#include "screens/SelectState.h"

#include "app/ViewModuleManager.h"

void SelectState::OnEnter() {
    ViewModuleManager::Instance().OpenView(ViewNames::SelectViewModule, {}, UILayers::First);
}

void SelectState::OnExit() { ViewModuleManager::Instance().CloseView(ViewNames::SelectViewModule); }
