/*
 * Keeps the registered states in a map and switches between them, the new one entering before the
 * old one leaves. The current state is held by its own shared pointer, so changes to the map do
 * not affect it until the next ActiveState.
 */
#include "app/StateManager.h"

#include "app/EnumText.h"
#include "app/EventSystemManager.h"
#include "platform/Log.h"

void StateManager::RegisterState(std::shared_ptr<State> state) {
    if (!state) return;
    const StateNames name = state->GetName();
    // If the state replaced here is current, it goes on being updated until a switch.
    m_states[name] = std::move(state);
}

void StateManager::UnRegisterState(const std::shared_ptr<State>& state) {
    if (!state) return;
    m_states.erase(state->GetName());
}

void StateManager::UnRegisterStateByName(StateNames stateName) { m_states.erase(stateName); }

void StateManager::ActiveState(StateNames stateName) {
    std::shared_ptr<State> next = GetState<State>(stateName);
    if (!next) {
        Log::Error("StateManager: no state is registered under " + EnumText(stateName) + "; the current state stays");
        return;
    }
    EventSystemManager& bus = EventSystemManager::Instance();
    Log::Info(EnumText(next->GetName()) + ": onEnter");
    next->OnEnter();
    next->RegisterEvents(bus);
    // Held here: the exit steps may activate or unregister states themselves.
    if (std::shared_ptr<State> previous = m_currentState) {
        Log::Info(EnumText(previous->GetName()) + ": onExit");
        previous->UnRegisterEvents(bus);
        previous->OnExit();
    }
    // Set after the old state has left, so during the new state's OnEnter CurrentState() still
    // gives the old one.
    m_currentState = std::move(next);
}

void StateManager::OnUpdate(float deltaTime, float unscaledDeltaTime) {
    // The local copy keeps the state alive should its own update switch to another.
    if (std::shared_ptr<State> current = m_currentState) current->OnUpdate(deltaTime, unscaledDeltaTime);
}

void StateManager::ResetForTesting() {
    m_currentState.reset();
    m_states.clear();
}
