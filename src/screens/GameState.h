// The app state while a level is played: the in-level HUD is open.
#pragma once

#include "app/State.h"

class GameState : public State {
public:
    GameState() = default;

    // The HUD shows the tutorial start on the very first play, else the start button.
    void OnEnter() override;
    void OnUpdate(float, float) override {}
    void OnExit() override;
    StateNames GetName() const override { return StateNames::GameState; }
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}
};
