/*
 * Loads clip headers, holds the player's mix and runs sources by one of two clocks. A source's
 * Play offers its clip to the installed device. If the device accepts, the source becomes the
 * owner and its time is the device's position; if not, Update moves m_time on by game time. The
 * mix, the clip cache and the owner are shared by the whole process, and only the cache is locked.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/EngineServices.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OggVorbis.h"

HB_REGISTER_COMPONENT(AudioSource, Component, HB_FIELD(AudioSource, clipPath), HB_FIELD(AudioSource, loop),
                      HB_FIELD(AudioSource, volume), HB_FIELD(AudioSource, playOnAwake))

namespace {
// Stands in when no device is installed: it never plays, so sources keep
// their own time on the game clock.
class SilentAudioDevice final : public AudioDevice {
public:
    bool Play(const AudioClip&, double, bool) override { return false; }
    void Stop() override {}
    bool IsPlaying() const override { return false; }
    double Position() const override { return 0; }
    void SetVolume(float) override {}
};

// Little-endian bytes: 44 AC 00 00 in hex gives 68 + 172 * 256 = 44100. The top byte is widened
// first, as 128 or more shifted by 24 would not fit a signed int.
std::uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Reads a RIFF/WAVE header; returns an error text or empty.
std::string ReadWavHeader(const std::string& file, AudioClip& clip) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot be opened";
    unsigned char h[12];
    if (!in.read(reinterpret_cast<char*>(h), 12) || std::memcmp(h, "RIFF", 4) || std::memcmp(h + 8, "WAVE", 4))
        return "is not a WAV file";
    int bits = 0;
    bool fmt = false;
    // The bound ends the walk through a file with a long run of unknown chunks; a failed read ends
    // it sooner.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char ch[8];
        if (!in.read(reinterpret_cast<char*>(ch), 8)) break;
        std::uint32_t size = U32(ch + 4);
        if (!std::memcmp(ch, "fmt ", 4)) {
            unsigned char f[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16)) return "has a broken format chunk";
            if (U16(f) != 1) return "is not PCM";
            clip.channels = U16(f + 2);
            clip.sampleRate = static_cast<int>(U32(f + 4));
            bits = U16(f + 14);
            fmt = true;
            // 16 bytes are already read, and chunks are padded to an even size: a size of 18 skips
            // 2 more, 17 skips 1 and the pad byte.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (!std::memcmp(ch, "data", 4)) {
            // The format chunk has to come before the data, because the length is worked out from
            // it here.
            if (!fmt || clip.channels <= 0 || clip.sampleRate <= 0 || bits <= 0) return "has no usable format";
            // 352800 bytes of 16-bit stereo at 44100 Hz are 352800 / (44100 * 2 * 2) = 2 seconds.
            // The size is the one the chunk declares; no samples are read.
            clip.length = static_cast<double>(size) / (clip.sampleRate * clip.channels * (bits / 8));
            return {};
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return "has no sound data";
}
}  // namespace

namespace {
struct Mix {
    float music = 1, effects = 1;
    double tapOffset = 0;
};
Mix& TheMix() {
    static Mix m;
    return m;
}
// NaN would pass through clamp unchanged, so anything not finite becomes full volume.
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

void AudioDevice::SetMixVolumes(float music, float effects) {
    TheMix().music = Unit(music);
    TheMix().effects = Unit(effects);
}
float AudioDevice::MusicVolume() { return TheMix().music; }
float AudioDevice::EffectsVolume() { return TheMix().effects; }
void AudioDevice::SetTapOffset(double seconds) { TheMix().tapOffset = std::isfinite(seconds) ? seconds : 0; }
double AudioDevice::TapOffset() { return TheMix().tapOffset; }

AudioDevice* AudioDevice::Current() { return Engine::services().audio; }
AudioDevice& AudioDevice::Device() {
    static SilentAudioDevice silent;
    AudioDevice* installed = Engine::services().audio;
    return installed ? *installed : silent;
}
void AudioDevice::SetCurrent(AudioDevice* d) { Engine::services().audio = d; }

// The lock is held while the header is read, so two threads asking for one clip parse it once. The
// key is the resolved file: paths that lead to the same file share one clip, which keeps the first
// path. A failure is not cached, so the next call tries again.
std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& resourcePath) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
    std::lock_guard lock(m);
    auto file = Resources::Resolve(resourcePath);
    if (!file) return nullptr;
    auto it = cache.find(file->string());
    if (it != cache.end()) return it->second;
    auto clip = std::make_shared<AudioClip>();
    clip->resourcePath = resourcePath;
    clip->file = file->string();
    std::string err =
        oggvorbis::Looks(clip->file) ? oggvorbis::ReadInfo(clip->file, *clip) : ReadWavHeader(clip->file, *clip);
    if (!err.empty()) {
        Log::Error("audio clip \"" + resourcePath + "\" (" + clip->file + ") " + err);
        return nullptr;
    }
    cache[clip->file] = clip;
    return clip;
}

// Stops while the old clip is still in place. clipPath follows the clip, so after a null clip()
// has no path to load the old one from.
void AudioSource::SetClip(std::shared_ptr<const AudioClip> c) {
    if (m_playing) Stop();
    m_clip = std::move(c);
    clipPath = m_clip ? m_clip->resourcePath : std::string();
    m_time = 0;
}

// Loads on first use. Once a clip is held it wins, and a later change of clipPath alone has no
// effect.
std::shared_ptr<const AudioClip> AudioSource::clip() {
    if (!m_clip && !clipPath.empty()) m_clip = AudioClip::Load(clipPath);
    return m_clip;
}

void AudioSource::Awake() {
    if (playOnAwake) {
        Play();
    } else if (AudioDevice* d = AudioDevice::Current()) {
        // A level's music is ready before the run asks for it.
        if (auto c = clip()) d->Prepare(*c);
    }
}

namespace {
// The device plays one music stream: the source that started it last.
Ref<AudioSource>& DeviceOwner() {
    static Ref<AudioSource> owner;
    return owner;
}
}  // namespace

// Starts at m_time, which is how a paused source resumes. m_playing is set whatever the device
// answers, so a refused clip still runs on the game clock.
void AudioSource::Play() {
    auto c = clip();
    if (!c) return;
    m_playing = true;
    m_onDevice = false;
    AudioDevice& device = AudioDevice::Device();
    device.SetVolume(volume * AudioDevice::MusicVolume());
    m_onDevice = device.Play(*c, m_time, loop);
    if (m_onDevice) {
        // Another source that was on the device has been displaced: stopped.
        AudioSource* before = DeviceOwner().Get();
        // The fields are cleared by hand because the old source still counts as the owner here:
        // its Stop would halt the clip the device has just started.
        if (before && before != this) {
            before->m_playing = false;
            before->m_onDevice = false;
            before->m_time = 0;
        }
        DeviceOwner().Reset(this);
    }
}

AudioSource* AudioSource::OnDevice() {
    AudioSource* s = DeviceOwner().Get();
    return s && s->m_playing && s->OwnsDevice() ? s : nullptr;
}

// Both halves are needed: the flag says the device took this source's last Play, the owner that no
// other source has taken over since.
bool AudioSource::OwnsDevice() const { return m_onDevice && DeviceOwner().Get() == this; }

void AudioSource::Stop() {
    if (OwnsDevice()) AudioDevice::Device().Stop();
    m_playing = false;
    m_onDevice = false;
    m_time = 0;
}

// The time is read first, since Stop gives up the device and sets m_time to 0.
void AudioSource::Pause() {
    double t = time();
    Stop();
    m_time = t;
}

// The source counts as stopped at once while the device is still fading. OnDisable then finds
// m_playing false and does not cut the fade short.
void AudioSource::FadeOut(double seconds) {
    if (OwnsDevice()) AudioDevice::Device().FadeOut(seconds);
    m_playing = false;
    m_onDevice = false;
    m_time = 0;
}

void AudioSource::PlayOneShot(std::string_view resourcePath, float volume) {
    AudioDevice* d = AudioDevice::Current();
    if (!d) return;
    if (auto c = AudioClip::Load(std::string(resourcePath))) d->PlayEffect(*c, volume * AudioDevice::EffectsVolume());
}

double AudioSource::time() const {
    if (OwnsDevice()) return AudioDevice::Device().Position();
    return m_time;
}

// m_time is set before Play, which hands it to the device as the start. Off the device, setting it
// is all a seek takes.
void AudioSource::SetTime(double seconds) {
    m_time = seconds < 0 ? 0 : seconds;
    if (m_playing && m_onDevice) Play();  // the device seeks by restarting
}

void AudioSource::Update() {
    if (!m_playing || m_onDevice) return;
    m_time += Time::deltaTime();
    if (m_clip && m_time >= m_clip->length) {
        // Subtracting keeps the overshoot: with a length of 2, a time of 4.5 becomes 0.5. A clip
        // of length 0 would never leave the loop, so it ends instead.
        if (loop && m_clip->length > 0) {
            while (m_time >= m_clip->length) m_time -= m_clip->length;
        } else {
            m_playing = false;
            m_time = 0;
        }
    }
}

// A paused source is not playing, so it skips Stop and keeps its position while disabled.
void AudioSource::OnDisable() {
    if (m_playing) Stop();
}
