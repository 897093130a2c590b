// Plays one clip. With a real device the playback time is the device's; with
// none it advances with scaled game time, so headless runs are deterministic.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Component.h"
#include "platform/Reflection.h"
#include "platform/audio/AudioClip.h"

class AudioSource : public Component {
    HB_COMPONENT(AudioSource)
public:
    std::string clipPath;  // resource path of the clip
    bool loop = false;
    float volume = 1;
    bool playOnAwake = false;

    void SetClip(std::shared_ptr<const AudioClip> c);
    std::shared_ptr<const AudioClip> clip();
    void Play();
    void Stop();
    void Pause();
    // Fades the music out over `seconds` and stops (rewound, as Stop does).
    void FadeOut(double seconds);
    // Plays a short clip by resource path once, over everything else, at the
    // player's effects volume. Silent without a device (and then allocates
    // nothing, so headless frames stay allocation-free).
    static void PlayOneShot(std::string_view resourcePath, float volume = 1);
    bool isPlaying() const { return m_playing; }
    // The source whose clip the device plays now, if one does.
    static AudioSource* OnDevice();
    double time() const;
    void SetTime(double seconds);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    bool OwnsDevice() const;
    std::shared_ptr<const AudioClip> m_clip;
    bool m_playing = false;
    bool m_onDevice = false;
    double m_time = 0;
};
