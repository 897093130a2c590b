/*
 * Shows a number that grows by a fixed step per frame, then switches to the level select state.
 * The number measures no real work, so the time it takes depends on the frame rate. OnOpen and
 * OnClose both reset it, so each opening counts from zero. A button handler offers a second way
 * out, straight to GameState.
 */
#include "screens/LoginViewModule.h"

#include <string>

#include "app/GameApp.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "app/ViewTools.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "screens/ScreenTexts.h"
#include "screens/TextIds.h"

HB_REGISTER_VIEW_MODULE(LoginViewModule, 1);

GameObject* LoginViewModule::OnCreate() {
    GameObject* root = ViewTools::PooledRoot(&UIPool::m_loginUI, "LoginViewModule", "m_loginUI");
    if (!root) return nullptr;
    m_sceneObject.Reset(root);
    auto objects = ViewTools::CollectAllSceneObjects(*root);
    m_progressTxt.Reset(ViewTools::GetComponentByName<Text>(objects, "ProgressTxt"));
    if (!m_progressTxt)
        Log::Error("LoginViewModule: the login root \"" + root->name() + "\" needs a text \"ProgressTxt\"");
    Log::Info("LoginViewModule -----> OnCreate");
    return root;
}

void LoginViewModule::OnOpen(const std::any&) {
    Log::Info("LoginViewModule -----> OnOpen");
    m_num = 0;
}

// Ten frames show 10 to 100. The eleventh writes 110 and then changes state, because the test is
// for more than 100, not for reaching it.
void LoginViewModule::OnUpdate(float, float) {
    m_num += 10;
    SetProgress(m_num);
    if (m_num > 100) StateManager::Instance().ActiveState(StateNames::SelectState);
}

// Does nothing when OnCreate found no text, so the count still runs and the state still changes.
void LoginViewModule::SetProgress(int progress) {
    if (m_progressTxt) ScreenTexts::Show(*m_progressTxt, TextIds::kLoginProgress, {std::to_string(progress)});
}

void LoginViewModule::OnClose() {
    m_num = 0;
    Log::Info("LoginViewModule -----> OnClose");
}

void LoginViewModule::RegisterEvents(EventSystemManager&) { Log::Info("LoginViewModule -----> RegisterEvents"); }

void LoginViewModule::UnRegisterEvents(EventSystemManager&) { Log::Info("LoginViewModule -----> UnRegisterEvents"); }

void LoginViewModule::OnClickStateButton(GameObject&) {
    Log::Info("--------------------------->OnClickStateButton ");
    ViewModuleManager::Instance().CloseView(ViewNames::LoginViewModule);
    StateManager::Instance().ActiveState(StateNames::GameState);
}
