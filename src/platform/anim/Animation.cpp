/*
 * Poses a tree of game objects from keyframe curves, driven either by a component that plays one
 * clip or by a small state machine whose states name clips. Each Update adds the scaled step time
 * to a running clock, folds it into the clip's range with WrapTime and writes the pose with Apply.
 * The clock itself is never folded, and clips and states are looked up by name on each use. The
 * clocks can be saved and restored as opaque values.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/anim/Animator.h"

// Built on the first call and reused afterwards, so the order of static initialisers does not
// matter.
const TypeDesc& AnimKey::Reflect() {
    static const TypeDesc d = MakeRecord<AnimKey>("AnimKey", {HB_FIELD(AnimKey, time), HB_FIELD(AnimKey, value)});
    return d;
}
const TypeDesc& AnimCurve::Reflect() {
    static const TypeDesc d = MakeRecord<AnimCurve>(
        "AnimCurve", {HB_FIELD(AnimCurve, path), HB_FIELD(AnimCurve, property), HB_FIELD(AnimCurve, keys)});
    return d;
}
const TypeDesc& AnimationClip::Reflect() {
    static const TypeDesc d = MakeRecord<AnimationClip>(
        "AnimationClip", {HB_FIELD(AnimationClip, name), HB_FIELD(AnimationClip, length),
                          HB_FIELD(AnimationClip, wrapMode), HB_FIELD(AnimationClip, curves)});
    return d;
}
const TypeDesc& AnimatorState::Reflect() {
    static const TypeDesc d =
        MakeRecord<AnimatorState>("AnimatorState", {HB_FIELD(AnimatorState, name), HB_FIELD(AnimatorState, clip)});
    return d;
}
const TypeDesc& AnimatorTransition::Reflect() {
    static const TypeDesc d = MakeRecord<AnimatorTransition>(
        "AnimatorTransition",
        {HB_FIELD(AnimatorTransition, from), HB_FIELD(AnimatorTransition, trigger), HB_FIELD(AnimatorTransition, to)});
    return d;
}

// Only set-up data is listed. The running clip or state, the time and the pending triggers travel
// through SaveClock and RestoreClock instead.
HB_REGISTER_COMPONENT(Animation, Component, HB_FIELD(Animation, clips), HB_FIELD(Animation, defaultClip),
                      HB_FIELD(Animation, playAutomatically))
HB_REGISTER_COMPONENT(Animator, Component, HB_FIELD(Animator, clips), HB_FIELD(Animator, states),
                      HB_FIELD(Animator, transitions), HB_FIELD(Animator, defaultState))

float AnimationClip::WrapTime(float t, bool* finished) const {
    if (finished) *finished = false;
    // Must come first: fmod by zero gives NaN, and clamp needs its upper bound not below its lower
    // one. A Once clip without length is finished at once.
    if (length <= 0) {
        if (finished) *finished = wrapMode == WrapMode::Once;
        return 0;
    }
    switch (wrapMode) {
        case WrapMode::Loop:
            // fmod keeps the sign of its first argument, hence the max. The end maps to the start:
            // with length 2, t = 5 gives 1 and t = 2 gives 0.
            return std::fmod(std::max(t, 0.0f), length);
        case WrapMode::PingPong: {
            float u = std::fmod(std::max(t, 0.0f), 2 * length);
            // The second half runs backwards: with length 2, t = 3 gives 4 - 3 = 1.
            return u <= length ? u : 2 * length - u;
        }
        case WrapMode::ClampForever:
            // Same pose as Once past the end, but never reported as finished, so Animation keeps
            // applying it.
            return std::clamp(t, 0.0f, length);
        case WrapMode::Once:
        default:
            if (t >= length && finished) *finished = true;
            return std::clamp(t, 0.0f, length);
    }
}

void AnimationClip::Apply(GameObject& root, float t) const {
    for (const AnimCurve& c : curves) {
        if (c.keys.empty()) continue;
        // A curve whose target is not in this tree is skipped; the others still apply.
        GameObject* target = c.path.empty() ? &root : root.Find(c.path);
        if (!target) continue;
        Vec3 v = c.keys.front().value;
        // Holds the last value past the end. A lone key also covers earlier times, as the scan
        // below then has no pair to visit and v keeps the first value.
        if (t >= c.keys.back().time) {
            v = c.keys.back().value;
        } else {
            for (std::size_t i = 1; i < c.keys.size(); ++i) {
                // Keys must be in ascending time. The strict test makes two keys at one time a
                // jump: with times 0, 1, 1, 2, t = 1 starts from the third key.
                if (t < c.keys[i].time) {
                    const AnimKey& a = c.keys[i - 1];
                    const AnimKey& b = c.keys[i];
                    float span = b.time - a.time;
                    // Keys at 1 and 3 with t = 1.5 give u = 0.25. The span test avoids dividing by
                    // zero.
                    float u = span > 0 ? (t - a.time) / span : 1;
                    // An on/off value cannot be blended, so it holds until the next key is
                    // reached.
                    v = c.property == AnimProperty::Active ? a.value : Vec3::Lerp(a.value, b.value, u);
                    break;
                }
            }
        }
        switch (c.property) {
            case AnimProperty::LocalPosition:
                target->SetLocalPosition(v);
                break;
            case AnimProperty::LocalEulerAngles:
                target->SetLocalEulerAngles(v);
                break;
            case AnimProperty::LocalScale:
                target->SetLocalScale(v);
                break;
            case AnimProperty::Active:
                target->SetActive(v.x > 0.5f);
                break;
        }
    }
}

// --- Animation

const AnimationClip* Animation::Find(const std::string& n) const {
    for (const auto& c : clips)
        if (c.name == n) return &c;
    return nullptr;
}

// A chosen name that matches no clip gives null; it does not fall back to the default or the first
// clip.
const AnimationClip* Animation::Current() const {
    if (!m_current.empty()) return Find(m_current);
    if (!defaultClip.empty()) return Find(defaultClip);
    return clips.empty() ? nullptr : &clips.front();
}

// Ignores the clip played last, unlike Current.
bool Animation::Play() {
    const AnimationClip* c = defaultClip.empty() ? (clips.empty() ? nullptr : &clips.front()) : Find(defaultClip);
    return c ? Play(c->name) : false;
}

// An unknown name leaves the running playback untouched. A known one restarts from zero, even if
// already playing, and shows its first pose without waiting for Update.
bool Animation::Play(const std::string& clipName) {
    const AnimationClip* c = Find(clipName);
    if (!c) return false;
    m_current = clipName;
    m_time = 0;
    m_playing = true;
    c->Apply(gameObject(), 0);
    return true;
}

void Animation::Stop() { m_playing = false; }

// Moves only the clock; the pose follows at the next Sample or playing Update.
void Animation::Rewind() { m_time = 0; }

void Animation::Sample() {
    if (const AnimationClip* c = Current()) c->Apply(gameObject(), c->WrapTime(m_time, nullptr));
}

void Animation::Awake() {
    if (playAutomatically) Play();
}

void Animation::Update() {
    if (!m_playing) return;
    const AnimationClip* c = Current();
    if (!c) {
        m_playing = false;
        return;
    }
    m_time += Time::deltaTime();
    bool finished = false;
    float t = c->WrapTime(m_time, &finished);
    c->Apply(gameObject(), t);
    // Cleared after Apply, so a Once clip leaves its end pose in place.
    if (finished) m_playing = false;
}

// --- Animator

void Animator::Awake() {
    if (!defaultState.empty())
        Enter(defaultState);
    else if (!states.empty())
        Enter(states.front().name);
}

// The state is taken even if no entry bears its name; nothing is then posed, here or in Update.
void Animator::Enter(const std::string& state) {
    m_state = state;
    m_time = 0;
    for (const auto& s : states)
        if (s.name == state)
            for (const auto& c : clips)
                if (c.name == s.clip) c.Apply(gameObject(), 0);
}

// Takes at most one transition: the oldest pending trigger that fits wins, then list order. An
// empty `from` fits any state. Triggers that fit nothing stay pending for a later state.
bool Animator::TryTransitions() {
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        for (const auto& tr : transitions)
            if (tr.trigger == *it && (tr.from.empty() || tr.from == m_state)) {
                // Invalidates the iterator, so the loops must be left right after.
                m_pending.erase(it);
                Enter(tr.to);
                return true;
            }
    return false;
}

// A trigger is pending at most once, however often it is set, and is tried immediately.
void Animator::SetTrigger(const std::string& trigger) {
    if (std::find(m_pending.begin(), m_pending.end(), trigger) == m_pending.end()) m_pending.push_back(trigger);
    TryTransitions();
}

void Animator::ResetTrigger(const std::string& trigger) {
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), trigger), m_pending.end());
}

void Animator::Play(const std::string& stateName) { Enter(stateName); }

void Animator::Update() {
    // Ends because each success uses up a trigger. If y was set in A but only leads from B to C,
    // it waits until x has led from A to B, then fires here.
    while (TryTransitions()) {
    }
    m_time += Time::deltaTime();
    for (const auto& s : states)
        if (s.name == m_state)
            for (const auto& c : clips)
                if (c.name == s.clip) c.Apply(gameObject(), c.WrapTime(m_time, nullptr));
}

namespace {
struct AnimationClock {
    std::string clip;
    float time;
    bool playing;
};
struct AnimatorClock {
    std::string state;
    float time;
    std::vector<std::string> pending;
};
}  // namespace

std::any Animation::SaveClock() const { return AnimationClock{m_current, m_time, m_playing}; }

void Animation::RestoreClock(const std::any& saved) {
    // The pointer form yields null for an empty value or one saved by another type, which leaves
    // the state as it is.
    const auto* c = std::any_cast<AnimationClock>(&saved);
    if (!c) return;
    m_current = c->clip;
    m_time = c->time;
    m_playing = c->playing;
    Sample();
}

std::any Animator::SaveClock() const { return AnimatorClock{m_state, m_time, m_pending}; }

// Restores no pose itself; the next Update applies it, after trying the restored triggers.
void Animator::RestoreClock(const std::any& saved) {
    const auto* c = std::any_cast<AnimatorClock>(&saved);
    if (!c) return;
    m_state = c->state;
    m_time = c->time;
    m_pending = c->pending;
}
