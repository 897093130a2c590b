/*
 * Moves a factor between 0 and 1 and hands it to the concrete tween's Apply(). Update() uses up
 * the start delay, then Advance() moves the factor and stops, wraps or turns it by style. A Once
 * tween that reaches its end goes through Finish(), which disables it and tells the listeners.
 * Play() only sets the direction and enables, so a finished tween needs ResetToBeginning() as well
 * to run again the same way.
 */
#include "tweens/BaseTween.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/World.h"

HB_REGISTER_COMPONENT(BaseTween, Component, HB_FIELD(BaseTween, style), HB_FIELD(BaseTween, easeType),
                      HB_FIELD(BaseTween, duration), HB_FIELD(BaseTween, startDelay),
                      HB_FIELD(BaseTween, ignoreTimeScale), HB_FIELD(BaseTween, eventReceiver),
                      HB_FIELD(BaseTween, callWhenFinished))

void BaseTween::Play(bool forward) {
    m_direction = forward ? 1 : -1;
    SetEnabled(true);
}

void BaseTween::ResetToBeginning() {
    // The start depends on the direction, so set that with Play() first: a reversed tween starts
    // at 1.
    m_factor = m_direction > 0 ? 0.0f : 1.0f;
    m_delayPending = true;
    Sample(m_factor);
}

void BaseTween::Sample(float factor) { Apply(std::clamp(factor, 0.0f, 1.0f)); }

void BaseTween::Update() {
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (m_delayPending) {
        // The delay is read here, not at the reset, so a `startDelay` changed in between still
        // counts.
        m_delayPending = false;
        m_delayLeft = startDelay;
    }
    if (m_delayLeft > 0) {
        m_delayLeft -= dt;
        if (m_delayLeft > 0) {
            // Holding the start value keeps a delayed fade-in hidden until it begins.
            Sample(m_factor);
            return;
        }
        // Time left over from the delay goes into the tween: with 0.01 s left and a 0.016 s frame,
        // it advances by 0.006 s.
        dt = -m_delayLeft;
        m_delayLeft = 0;
    }
    Advance(dt);
}

void BaseTween::Advance(float dt) {
    // A zero duration jumps straight to the end.
    float step = duration > 0 ? dt / duration : 2.0f;
    // The step of 2 passes the far end from anywhere in 0..1, in either direction.
    float f = m_factor + m_direction * step;
    switch (style) {
        case TweenStyle::Once:
            if ((m_direction > 0 && f >= 1) || (m_direction < 0 && f <= 0)) {
                m_factor = m_direction > 0 ? 1.0f : 0.0f;
                Sample(m_factor);
                // Finish() comes last, and the return follows it, because a listener may restart
                // the tween; the assignment after the switch would overwrite its new factor.
                Finish();
                return;
            }
            break;
        case TweenStyle::Loop:
            if (duration <= 0)
                f = m_direction > 0 ? 1.0f : 0.0f;
            else if (f > 1 || f < 0)
                f -= std::floor(f);
            break;
        case TweenStyle::PingPong:
            if (duration <= 0) {
                f = m_direction > 0 ? 1.0f : 0.0f;
                m_direction = -m_direction;
                break;
            }
            // Two turnarounds bring the direction back, so only the remainder matters.
            f = std::fmod(f, 2.0f);
            // A forward 1.3 becomes 0.7 going back. A reversed -1.3 needs both turns: 1.3, then
            // 0.7, still going back.
            for (int turn = 0; turn < 2 && (f > 1 || f < 0); ++turn) {
                f = f > 1 ? 2 - f : -f;
                m_direction = -m_direction;
            }
            break;
    }
    m_factor = f;
    Sample(m_factor);
}

void BaseTween::Finish() {
    // Disabled before anyone is told, so a listener that calls Play() leaves the tween running.
    SetEnabled(false);
    if (!callWhenFinished.empty()) {
        if (GameObject* receiver = eventReceiver.Get()) {
            bool heard = false;
            // Copied: a receiver may add or remove components while handling it.
            std::vector<TweenMessageReceiver*> receivers;
            for (auto& c : receiver->components())
                if (auto* r = dynamic_cast<TweenMessageReceiver*>(c.get())) receivers.push_back(r);
            for (TweenMessageReceiver* r : receivers) {
                r->OnTweenMessage(callWhenFinished, *this);
                heard = true;
            }
            if (!heard)
                Log::Warning("Tween on '" + name() + "': '" + receiver->name() + "' has no receiver for '" +
                             callWhenFinished + "'");
        }
    }
    // Copied so a callback may change `onFinished` while the loop runs.
    auto callbacks = onFinished;
    for (auto& cb : callbacks)
        if (cb) cb(*this);
}

namespace {
struct TweenClock {
    float factor;
    int direction;
    float delayLeft;
    bool delayPending, enabled;
};
}  // namespace

std::any BaseTween::SaveClock() const {
    // The empty result makes RestoreClock() leave a real-time tween as it is.
    if (ignoreTimeScale) return {};
    return TweenClock{m_factor, m_direction, m_delayLeft, m_delayPending, enabled()};
}

void BaseTween::RestoreClock(const std::any& saved) {
    const auto* c = std::any_cast<TweenClock>(&saved);
    if (!c) return;
    m_factor = c->factor;
    m_direction = c->direction;
    m_delayLeft = c->delayLeft;
    m_delayPending = c->delayPending;
    SetEnabled(c->enabled);
    Sample(m_factor);
}
