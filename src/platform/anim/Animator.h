// A small state machine of clips driven by named triggers.
#pragma once

#include "platform/Component.h"
#include "platform/GameClocked.h"
#include "platform/anim/AnimationClip.h"

struct AnimatorState {
    std::string name;
    std::string clip;  // a clip of `clips`; empty holds the pose
    static const TypeDesc& Reflect();
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string trigger;
    std::string to;
    static const TypeDesc& Reflect();
};

class Animator : public Component, public GameClocked {
    HB_COMPONENT(Animator)
public:
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state

    // Takes the first transition from the current state (or any) that the
    // trigger names; a trigger no transition takes stays set until one does.
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    void Play(const std::string& stateName);
    const std::string& currentState() const { return m_state; }
    float stateTime() const { return m_time; }

    void Awake() override;
    void Update() override;
    std::any SaveClock() const override;
    void RestoreClock(const std::any& saved) override;

private:
    void Enter(const std::string& state);
    bool TryTransitions();
    std::string m_state;
    float m_time = 0;
    std::vector<std::string> m_pending;
};
