// An app state (login, level select, loading, playing). The state manager
// keeps one object per name and re-enters the same object on every visit.
#pragma once

#include "app/StateNames.h"

class EventSystemManager;

class State {
public:
    State() = default;
    virtual ~State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void OnEnter() = 0;
    // Once per frame while current, with the launcher's game and real frame times.
    virtual void OnUpdate(float deltaTime, float unscaledDeltaTime) = 0;
    virtual void OnExit() = 0;
    virtual StateNames GetName() const = 0;
    // Subscribe to / unsubscribe from the bus; called while entering / leaving.
    virtual void RegisterEvents(EventSystemManager& manager) = 0;
    virtual void UnRegisterEvents(EventSystemManager& manager) = 0;
};
