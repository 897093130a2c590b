/*
 * Opens the login view on entry; on exit it asks for the scene named by a fixed level table row
 * and closes the view again. In between, a handler registered for one message type writes each
 * such event to the log as text. The scene name is checked in steps before loading, and a failed
 * step logs its reason and skips the load without stopping the exit.
 */
#include "screens/LoginState.h"

#include <string>

#include "app/EnumText.h"
#include "app/EventSystemManager.h"
#include "app/GameApp.h"
#include "app/ViewModuleManager.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "tables/LocalDataManager.h"

HB_REGISTER_STATE(LoginState, 1);

namespace {
// The event object as text: empty for none, texts and numbers as they are.
std::string EventText(const std::any& eventObject) {
    // any_cast matches the exact stored type, so each type needs its own line. A string literal
    // put into a std::any is held as a const char*, not as a std::string.
    if (!eventObject.has_value()) return "";
    if (auto* s = std::any_cast<std::string>(&eventObject)) return *s;
    // A null pointer becomes empty text, because building a std::string from null is undefined.
    if (auto* c = std::any_cast<const char*>(&eventObject)) return *c ? *c : "";
    if (auto* i = std::any_cast<int>(&eventObject)) return std::to_string(*i);
    // std::to_string writes six decimals, so 1.5 is logged as 1.500000.
    if (auto* f = std::any_cast<float>(&eventObject)) return std::to_string(*f);
    if (auto* d = std::any_cast<double>(&eventObject)) return std::to_string(*d);
    if (auto* b = std::any_cast<bool>(&eventObject)) return *b ? "True" : "False";
    if (auto* t = std::any_cast<LocalMessageType>(&eventObject)) return EnumText(*t);
    // For other types only the type's name is logged, in whatever form the compiler gives it.
    return eventObject.type().name();
}

void LogEvent(LocalMessageType type, const std::any& eventObject) {
    Log::Info("触发了这个事件 " + EnumText(type) + " ---->" + EventText(eventObject));
}

void LoadLoginLevel() {
    const std::string who = "LoginState: ";
    auto row = LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance().GetElementById(
        LoginState::kLoginLevelID);
    if (!row) {
        Log::Error(who + "the level table has no row " + std::to_string(LoginState::kLoginLevelID) +
                   " naming the scene to load after login");
        return;
    }
    const std::string name = row->levelName.str();
    // CheckPath returns a reason when it refuses the name, so a value here means failure.
    if (auto why = Resources::CheckPath(name)) {
        Log::Error(who + "row 1 names the scene \"" + name + "\", which is refused: " + *why);
        return;
    }
    if (!SceneManager::SceneExists(name)) {
        Log::Error(who + "row 1 names the scene \"" + name + "\", but there is no file " +
                   SceneManager::SceneResourcePath(name) + ".json in the content folder");
        return;
    }
    Engine::world().scenes().LoadScene(name);
}
}  // namespace

// Registering and unregistering both pass this one object, so the removal names the same handler
// that was added.
const HandleEvent& LoginState::SharedHandler() {
    static const HandleEvent handler(&LogEvent);
    return handler;
}

void LoginState::OnEnter() {
    Log::Info("LoginState -----> OnEnter");
    ViewModuleManager::Instance().OpenView(ViewNames::LoginViewModule, {}, UILayers::First);
}

// The scene is only swapped at the end of the frame, so the view is closed while its own scene
// still exists.
void LoginState::OnExit() {
    LoadLoginLevel();
    ViewModuleManager::Instance().CloseView(ViewNames::LoginViewModule);
    Log::Info("LoginState -----> OnExit");
}

void LoginState::RegisterEvents(EventSystemManager& manager) {
    manager.RegisterEvent(LocalMessageType::None, SharedHandler());
    Log::Info("LoginState -----> RegisterEvents");
}

void LoginState::UnRegisterEvents(EventSystemManager& manager) {
    manager.UnRegisterEvent(LocalMessageType::None, SharedHandler());
    Log::Info("LoginState -----> UnRegisterEvents");
}
