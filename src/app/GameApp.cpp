/*
 * Turns three tables of factories, filled by static initialisers, into live objects handed to
 * their managers at start-up. Adding a maker creates nothing; the object is made when StarUp walks
 * the tables. Each table is a std::map, so the walk follows the order numbers and not the sequence
 * in which source files happen to initialise.
 */
#include "app/GameApp.h"

#include <memory>

#include "app/DataModuleManager.h"
#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleData.h"
#include "app/ViewModuleManager.h"

void GameApp::StarUp() {
    RegisterAllDataModules();
    RegisterAllViewModules();
    RegisterAllStates();
}

void GameApp::RegisterAllDataModules() {
    DataModuleManager& data = DataModuleManager::Instance();
    for (const auto& [order, make] : DataModuleMakers()) data.RegisterViewModule(make());
}

void GameApp::RegisterAllViewModules() {
    ViewModuleManager& views = ViewModuleManager::Instance();
    // The roots are made on each view's first opening.
    for (const auto& [order, make] : ViewModuleMakers())
        views.RegisterViewModule(std::make_shared<ViewModuleData>(make(), nullptr));
    ViewModuleManager::ListenForLanguage(EventSystemManager::Instance());
}

void GameApp::RegisterAllStates() {
    StateManager& states = StateManager::Instance();
    for (const auto& [order, make] : StateMakers()) states.RegisterState(make());
}

// Function-local, so registrations from other files' static initialisers
// never find them unconstructed.
std::map<int, GameApp::DataModuleMaker>& GameApp::DataModuleMakers() {
    static std::map<int, DataModuleMaker> makers;
    return makers;
}
std::map<int, GameApp::ViewModuleMaker>& GameApp::ViewModuleMakers() {
    static std::map<int, ViewModuleMaker> makers;
    return makers;
}
std::map<int, GameApp::StateMaker>& GameApp::StateMakers() {
    static std::map<int, StateMaker> makers;
    return makers;
}

bool GameApp::AddDataModule(int order, DataModuleMaker make) {
    // With makers added under 20 and then 10, the walk runs 10 first.
    DataModuleMakers()[order] = std::move(make);
    // The constant result gives the macro's static bool something to be initialised from, which is
    // what makes this call run before start-up.
    return true;
}
bool GameApp::AddViewModule(int order, ViewModuleMaker make) {
    ViewModuleMakers()[order] = std::move(make);
    return true;
}
bool GameApp::AddState(int order, StateMaker make) {
    StateMakers()[order] = std::move(make);
    return true;
}
