// The login screen's state. While current it keeps one shared logging handler
// on the bus for LocalMessageType::None.
#pragma once

#include <any>

#include "app/HandleEvent.h"
#include "app/State.h"

class LoginState : public State {
public:
    // The row whose scene is loaded when the login screen is left.
    static constexpr int kLoginLevelID = 1;

    LoginState() = default;

    void OnEnter() override;
    void OnUpdate(float, float) override {}
    // Loads the scene of level row 1 (replacing the current scene at the end
    // of this frame), closes the login view.
    void OnExit() override;
    StateNames GetName() const override { return StateNames::LoginState; }
    void RegisterEvents(EventSystemManager& manager) override;
    // Removes the handler RegisterEvents added, so entries do not pile it up.
    void UnRegisterEvents(EventSystemManager& manager) override;

    // The shared handler, made on first use.
    static const HandleEvent& SharedHandler();
};
