// The pause menu: Resume, Restart, Practice (on/off), Levels, Settings, Quit. Esc, P or the
// pad's Start resume as well.
#pragma once

#include "platform/Object.h"
#include "screens/MenuNav.h"
#include "screens/TemplateView.h"

class Button;
class Text;

class PauseViewModule : public TemplateView {
public:
    PauseViewModule() : TemplateView("UI/PauseUI") {}
    ViewNames GetName() const override { return ViewNames::PauseViewModule; }
    void OnOpen(const std::any& data) override;
    void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
    void OnClose() override {}

protected:
    void Bind(GameObject& root) override;

private:
    Ref<Button> m_resume, m_restart, m_practice, m_levels, m_settings, m_quit;
    Ref<Text> m_practiceLabel;
    MenuNav m_nav;
    long long m_openedFrame = -1;
};
