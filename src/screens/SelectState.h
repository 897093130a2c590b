// The level select screen's state.
#pragma once

#include "app/State.h"

// Ties the level select view to the state machine: entering and leaving do the work, while updates
// and event registration stay empty.
class SelectState : public State {
public:
    SelectState() = default;

    void OnEnter() override;
    void OnUpdate(float, float) override {}
    void OnExit() override;
    StateNames GetName() const override { return StateNames::SelectState; }
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}
};
