// The way from a level back to level select. Registered; nothing enters it yet.
#pragma once

#include "app/State.h"

class LoadingGameToSelectState : public State {
public:
    LoadingGameToSelectState() = default;

    void OnEnter() override {}
    void OnUpdate(float, float) override {}
    void OnExit() override {}
    StateNames GetName() const override { return StateNames::LoadingGameToSelectState; }
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}
};
