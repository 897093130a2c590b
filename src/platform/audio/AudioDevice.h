// Where music is played. The headless backend and a missing sound card use the
// silent device, whose clock is the game clock.
#pragma once

#include <optional>

#include "platform/StepClock.h"
#include "platform/audio/AudioClip.h"

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts the clip at `startTime` seconds; false when it cannot play.
    virtual bool Play(const AudioClip& clip, double startTime, bool loop) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // Playback position of what the listener hears now, in seconds.
    virtual double Position() const = 0;
    virtual void SetVolume(float volume) = 0;
    // Gets a clip ready ahead of its first Play (decoding it), so that the
    // music starts when it is asked to.
    virtual void Prepare(const AudioClip&) {}
    // While a clip plays and is heard: the reading that steers the step clock.
    virtual std::optional<MusicReading> Reading() const { return std::nullopt; }
    // Lowers the music to silence over `seconds`, then stops it (a cut clicks).
    virtual void FadeOut(double seconds) {
        (void)seconds;
        Stop();
    }
    // A short sound on a channel of its own, mixed over the music; false when
    // it cannot play.
    virtual bool PlayEffect(const AudioClip& clip, float volume) {
        (void)clip;
        (void)volume;
        return false;
    }

    // The player's mix: every source's volume is scaled by these (0..1).
    static void SetMixVolumes(float music, float effects);
    static float MusicVolume();
    static float EffectsVolume();
    // Seconds the game clock runs behind the heard music (the player's audio
    // offset less the visual offset); the window backend steers by it.
    static void SetTapOffset(double seconds);
    static double TapOffset();

    // The installed device (Engine::services().audio); null when none is.
    static AudioDevice* Current();
    // Installs `device` (not owned); null uninstalls it.
    static void SetCurrent(AudioDevice* device);
    // What sources play through: the installed device, or a silent one that
    // never plays (sources then keep time themselves).
    static AudioDevice& Device();
};
