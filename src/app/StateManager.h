// The app's top-level state machine: states by name, one current state.
// Main thread only.
#pragma once

#include <map>
#include <memory>

#include "app/State.h"
#include "app/StateNames.h"
#include "platform/Singleton.h"

class StateManager : public Singleton<StateManager> {
public:
    StateManager() = default;
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;

    // Stores the state under its name, replacing any state of that name.
    void RegisterState(std::shared_ptr<State> state);
    // Removes whatever is stored under the state's name; the current state stays current.
    void UnRegisterState(const std::shared_ptr<State>& state);
    void UnRegisterStateByName(StateNames stateName);

    // The state under the name as a T; null if there is none or it is not a T.
    template <class T>
    std::shared_ptr<T> GetState(StateNames stateName) const {
        auto it = m_states.find(stateName);
        return it == m_states.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }

    // Enters the named state first, then leaves the current one:
    //   "<new>: onEnter", new OnEnter, new RegisterEvents,
    //   "<old>: onExit", old UnRegisterEvents, old OnExit.
    // Activating the current state runs all four steps on it. A name with no
    // state is an error line and changes nothing.
    void ActiveState(StateNames stateName);

    void OnUpdate(float deltaTime, float unscaledDeltaTime);

    State* CurrentState() const { return m_currentState.get(); }
    std::size_t StateCount() const { return m_states.size(); }

    // Forgets every state and the current one. Tests only.
    void ResetForTesting();

private:
    // Shared with the map: a state unregistered while current lives on as current.
    std::shared_ptr<State> m_currentState;
    std::map<StateNames, std::shared_ptr<State>> m_states;
};
