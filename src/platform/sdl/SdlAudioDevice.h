// Music on the sound card through SDL2_mixer. The clip is decoded once to the
// device's format and streamed by the mixer's music hook, which gives an exact
// start at any time (the mixer's own WAV seek only reaches whole seconds) and
// an exact count of what has been written; Position() turns that count into
// what the listener hears now (AudioClock).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"

struct Mix_Chunk;

class SdlAudioDevice final : public AudioDevice {
public:
    // Opens the default output; null with the reason when there is none.
    static std::unique_ptr<SdlAudioDevice> Open(std::string* error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool Play(const AudioClip& clip, double startTime, bool loop) override;
    void Stop() override;
    bool IsPlaying() const override;
    double Position() const override;
    void SetVolume(float volume) override;
    void FadeOut(double seconds) override;
    bool PlayEffect(const AudioClip& clip, float volume) override;
    // After the output device went away and another (or the same) came back:
    // opens the default output again and goes on with the music where it is
    // heard now. False with the reason when there is still no output.
    bool Reopen(std::string* error);
    void Prepare(const AudioClip& clip) override;
    std::optional<MusicReading> Reading() const override;

    // Counts the clips started (a seek restarts); the game clock re-anchors
    // when it changes.
    std::uint64_t playback() const;
    int sampleRate() const { return m_rate; }
    // The assumed output delay (one device buffer); 0 before the first one.
    double latency() const;
    // The name of the SDL audio driver in use.
    std::string driver() const;

private:
    struct Pcm {
        std::vector<std::int16_t> samples;  // interleaved, the device's channels
        std::int64_t frames = 0;
    };
    SdlAudioDevice(int rate, int channels);
    std::shared_ptr<const Pcm> Decode(const AudioClip& clip);
    static void Hook(void* self, std::uint8_t* stream, int len);
    void Fill(std::int16_t* out, int frames);
    // Heard clip position; needs m_mutex.
    double HeardLocked() const;

    int m_rate, m_channels;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Pcm> m_pcm;
    std::int64_t m_cursor = 0;   // next frame of the clip to write
    std::int64_t m_written = 0;  // frames written since the start
    double m_length = 0;         // clip seconds
    bool m_loop = false;
    bool m_playing = false;
    std::uint64_t m_playback = 0;
    double m_startClip = 0, m_startGameTime = 0;
    AudioClock m_clock;
    std::atomic<float> m_volume{1};
    std::int64_t m_fadeLeft = 0, m_fadeTotal = 0;  // frames; 0: no fade
    // Effects decoded by SDL_mixer, by file; loaded once.
    std::map<std::string, Mix_Chunk*> m_effects;
    // The last few clips decoded, by file (a level restart replays its clip).
    std::map<std::string, std::shared_ptr<const Pcm>> m_decoded;
    std::vector<std::string> m_decodedOrder;
};
