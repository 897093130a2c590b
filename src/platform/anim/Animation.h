// Plays named clips on its object (a clip player).
#pragma once

#include "platform/Component.h"
#include "platform/GameClocked.h"
#include "platform/anim/AnimationClip.h"

class Animation : public Component, public GameClocked {
    HB_COMPONENT(Animation)
public:
    std::vector<AnimationClip> clips;
    std::string defaultClip;  // empty: the first clip
    bool playAutomatically = false;

    // The default clip from its start; false when there is none.
    bool Play();
    bool Play(const std::string& clipName);
    void Stop();
    // Back to time 0 of the current (or default) clip without stopping.
    void Rewind();
    // Applies the current clip's pose at its current time.
    void Sample();
    bool isPlaying() const { return m_playing; }
    bool IsPlaying(const std::string& clipName) const { return m_playing && m_current == clipName; }
    const std::string& currentClip() const { return m_current; }
    float time() const { return m_time; }

    void Awake() override;
    void Update() override;
    std::any SaveClock() const override;
    void RestoreClock(const std::any& saved) override;

private:
    const AnimationClip* Find(const std::string& n) const;
    const AnimationClip* Current() const;
    std::string m_current;
    float m_time = 0;
    bool m_playing = false;
};
