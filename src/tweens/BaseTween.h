// Value tweens for UI and scene objects: a factor runs 0 -> 1 (or back) over
// `duration` after `startDelay`, shaped by `easeType`, and each concrete tween
// turns the factor into its value.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "motion/EaseType.h"
#include "platform/Component.h"
#include "platform/GameClocked.h"
#include "platform/Reflection.h"

HB_ENUM(TweenStyle, (Once, 0), (Loop, 1), (PingPong, 2))

class BaseTween;

// A component of an event receiver that hears a finished tween's message.
class TweenMessageReceiver {
public:
    virtual ~TweenMessageReceiver() = default;
    virtual void OnTweenMessage(const std::string& name, BaseTween& from) = 0;
};

class BaseTween : public Component, public GameClocked {
    HB_COMPONENT(BaseTween)
public:
    TweenStyle style = TweenStyle::Once;
    EaseType easeType = EaseType::Linear;
    float duration = 1;
    float startDelay = 0;
    // Runs on real time, so a paused game (time scale 0) does not stop it.
    bool ignoreTimeScale = false;
    // When a Once tween ends, `callWhenFinished` goes to every
    // TweenMessageReceiver component of this object.
    Ref<GameObject> eventReceiver;
    std::string callWhenFinished;
    // For code users; called after the message, in order.
    std::vector<std::function<void(BaseTween&)>> onFinished;

    // Position along the tween before the curve, 0 (from) to 1 (to).
    float tweenFactor() const { return m_factor; }
    // +1 towards `to`, -1 towards `from`.
    int direction() const { return m_direction; }

    // Play from where the tween stands, enabling it.
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    // Back to the start of the current direction, the start delay waiting again.
    void ResetToBeginning();
    // Applies the value at `factor` (0..1, before the curve) without moving the tween.
    void Sample(float factor);

    void Update() override;
    std::any SaveClock() const override;
    void RestoreClock(const std::any& saved) override;

protected:
    // Applies the value for the curve's input `factor` (0..1); concrete
    // tweens pass it with a duration of 1 to the easing functions.
    virtual void Apply(float factor) = 0;

private:
    void Advance(float dt);
    void Finish();

    float m_factor = 0;
    int m_direction = 1;
    float m_delayLeft = 0;
    bool m_delayPending = true;
};
