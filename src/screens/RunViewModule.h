// The overlay of the game screen: the Levels and Settings buttons beside the
// start pill, the results card, the resume countdown, the frame rate.
#pragma once

#include "platform/Object.h"
#include "screens/MenuNav.h"
#include "screens/TemplateView.h"

class Button;
class Text;

class RunViewModule : public TemplateView {
public:
    RunViewModule() : TemplateView("UI/RunUI") {}
    ViewNames GetName() const override { return ViewNames::RunViewModule; }
    void OnOpen(const std::any& data) override;
    void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
    void OnClose() override {}

    // What the card says now (empty when hidden); for tests and screenshots.
    std::string CardText() const;

protected:
    void Bind(GameObject& root) override;

private:
    void ShowCard();
    Ref<GameObject> m_startMenu[2];
    Ref<GameObject> m_card, m_cardButtons;
    Ref<Text> m_title, m_detail, m_best, m_countdown, m_fps, m_practice;
    Ref<Button> m_levels, m_settings, m_next, m_replay, m_cardLevels;
    MenuNav m_cardNav;
    bool m_cardNavReady = false;
    float m_fpsTime = 0;
    int m_fpsFrames = 0;
};
