// The login screen: a progress text that counts up 10 % per frame; past
// 100 % the app moves on to level select.
#pragma once

#include "app/IViewModule.h"
#include "platform/Object.h"

class GameObject;
class Text;

class LoginViewModule : public IViewModule {
public:
    LoginViewModule() = default;

    ViewNames GetName() const override { return ViewNames::LoginViewModule; }
    // The pool's pre-placed login root, with the text "ProgressTxt".
    GameObject* OnCreate() override;
    void OnOpen(const std::any& data) override;
    // Counts frames, not time.
    void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
    void OnClose() override;
    void RegisterEvents(EventSystemManager& manager) override;
    void UnRegisterEvents(EventSystemManager& manager) override;

    void SetProgress(int progress);
    void OnClickStateButton(GameObject& obj);

    int num() const { return m_num; }

private:
    Ref<GameObject> m_sceneObject;
    Ref<Text> m_progressTxt;
    int m_num = 0;
};
