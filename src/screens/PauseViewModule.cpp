/*
 * Runs the pause menu: its buttons and shortcut keys call methods of the current RunShell, which
 * does the actual work. Bind finds the parts, OnOpen wires them and notes the frame, and OnUpdate
 * refreshes the practice label and reads the keys. Shortcuts are tried before the button
 * navigation, and one that fires ends the update.
 */
#include "screens/PauseViewModule.h"

#include "app/GameApp.h"
#include "app/ViewModuleManager.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "play/GameController.h"
#include "screens/RunShell.h"
#include "screens/TextIds.h"

HB_REGISTER_VIEW_MODULE(PauseViewModule, 6);

namespace {
// Turns a RunShell method into a plain function that Wire can store. The shell is looked up at the
// moment of the click, so no pointer to it is kept, and without a shell the click does nothing.
template <void (RunShell::*F)()>
void Call() {
    if (RunShell* s = RunShell::Instance.Get()) (s->*F)();
}
}  // namespace

void PauseViewModule::Bind(GameObject& root) {
    const char* t = templateName();
    m_resume.Reset(MenuUi::At<Button>(root, "Panel/Resume", t));
    m_restart.Reset(MenuUi::At<Button>(root, "Panel/Restart", t));
    m_practice.Reset(MenuUi::At<Button>(root, "Panel/Practice", t));
    m_practiceLabel.Reset(MenuUi::At<Text>(root, "Panel/Practice/Label", t));
    m_levels.Reset(MenuUi::At<Button>(root, "Panel/Levels", t));
    m_settings.Reset(MenuUi::At<Button>(root, "Panel/Settings", t));
    m_quit.Reset(MenuUi::At<Button>(root, "Panel/Quit", t));
}

void PauseViewModule::OnOpen(const std::any&) {
    MenuUi::Wire(m_resume.Get(), Call<&RunShell::Resume>);
    MenuUi::Wire(m_restart.Get(), Call<&RunShell::RestartRun>);
    MenuUi::Wire(m_practice.Get(), Call<&RunShell::TogglePractice>);
    MenuUi::Wire(m_levels.Get(), Call<&RunShell::OpenLevels>);
    MenuUi::Wire(m_settings.Get(), Call<&RunShell::OpenSettings>);
    MenuUi::Wire(m_quit.Get(), Call<&RunShell::Quit>);
    // Up and Down walk the buttons in this order, and Resume starts highlighted.
    m_nav.SetButtons(
        {m_resume.Get(), m_restart.Get(), m_practice.Get(), m_levels.Get(), m_settings.Get(), m_quit.Get()});
    // The key that paused must not also resume in the same frame.
    World* w = World::Current();
    m_openedFrame = w ? w->time().frameCount : -1;
}

void PauseViewModule::OnUpdate(float, float) {
    GameController* gc = GameController::Instance.Get();
    // Set every frame, before any early return, so the label follows the practice flag whoever
    // changes it.
    MenuUi::SetText(m_practiceLabel.Get(), gc && gc->practice() ? TextIds::kPracticeOn : TextIds::kPracticeOff);
    World* w = World::Current();
    // Opened in frame 120, the menu first reads keys in frame 121.
    if (!w || w->time().frameCount == m_openedFrame) return;
    // While the settings view is open, this menu ignores the keys; otherwise Escape pressed there
    // would also resume the run.
    if (ViewModuleManager::Instance().IsOpened(ViewNames::SettingsViewModule)) return;
    const Input& in = w->input();
    if (in.KeyDown("Escape") || in.KeyDown("P") || in.KeyDown("pad:start") || in.KeyDown("pad:b")) {
        Call<&RunShell::Resume>();
        return;
    }
    if (in.KeyDown("R") || in.KeyDown("pad:back")) {
        Call<&RunShell::RestartRun>();
        return;
    }
    m_nav.Tick(in);
}
