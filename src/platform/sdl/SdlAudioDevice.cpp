/*
 * Plays one music clip at a time from samples already in the device's format, and short effects
 * through the mixer's channels. Play decodes the clip, sets the cursor and starts the clock; the
 * mixer's audio thread then calls Hook, and Fill copies samples from the cursor on and tells the
 * clock about the buffer. Position, IsPlaying and Reading ask that clock what has been heard.
 * m_mutex guards the playback state both threads share; the volume is atomic, and the hook does
 * not touch the caches of clips and effects.
 */
#include "platform/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/OggVorbis.h"

namespace {
constexpr int kRate = 48000;
constexpr int kChannels = 2;
// About 21 ms at 48 kHz: short enough for tight taps, long enough not to
// underrun on a busy desktop.
constexpr int kBufferFrames = 1024;
constexpr std::size_t kDecodedKept = 3;

double Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }
}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // No allowed changes: SDL converts to the hardware, so the hook always
    // sees this exact format.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, kBufferFrames, nullptr, 0) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice(kRate, kChannels));
    // The mixer keeps this bare pointer. Moving the unique_ptr leaves the object where it is, and
    // the destructor takes the hook off before the object goes.
    Mix_HookMusic(&SdlAudioDevice::Hook, d.get());
    return d;
}

SdlAudioDevice::SdlAudioDevice(int rate, int channels) : m_rate(rate), m_channels(channels) {}

SdlAudioDevice::~SdlAudioDevice() {
    // After this returns the hook is not running and will not run again.
    Mix_HookMusic(nullptr, nullptr);
    // Channels halt first so that none is playing a chunk while it is freed, and the chunks go
    // before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : m_effects) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioDevice::driver() const {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "";
}

// Looks the clip up by file, else loads it and converts it to the device's rate and channels.
// Failures are logged and return null; they are not cached, so the next call tries the file again.
std::shared_ptr<const SdlAudioDevice::Pcm> SdlAudioDevice::Decode(const AudioClip& clip) {
    auto it = m_decoded.find(clip.file);
    if (it != m_decoded.end()) return it->second;

    SDL_AudioSpec wavFormat{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    std::vector<std::int16_t> ogg;
    if (oggvorbis::Looks(clip.file)) {
        int rate = 0, channels = 0;
        const std::string err = oggvorbis::Decode(clip.file, ogg, rate, channels);
        if (!err.empty()) {
            Log::Error("audio: \"" + clip.resourcePath + "\" (" + clip.file + ") cannot be decoded: it " + err);
            return nullptr;
        }
        wavFormat.format = AUDIO_S16SYS;
        wavFormat.channels = static_cast<Uint8>(channels);
        wavFormat.freq = rate;
        // Points into `ogg`, which must stay unchanged until the copy into `work` is done.
        buf = reinterpret_cast<Uint8*>(ogg.data());
        len = static_cast<Uint32>(ogg.size() * sizeof(std::int16_t));
    } else if (!SDL_LoadWAV(clip.file.c_str(), &wavFormat, &buf, &len)) {
        Log::Error("audio: \"" + clip.resourcePath + "\" (" + clip.file + ") cannot be decoded: " + SDL_GetError());
        return nullptr;
    }
    // Decoded Vorbis lives in `ogg`; only SDL's WAV buffer is SDL's to free.
    auto release = [&] {
        if (ogg.empty() && buf) SDL_FreeWAV(buf);
        buf = nullptr;
    };
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, m_channels,
                          m_rate) < 0) {
        Log::Error("audio: \"" + clip.resourcePath + "\" has a format this device cannot convert: " + SDL_GetError());
        release();
        return nullptr;
    }
    // SDL converts in place and the data may grow on the way, so the buffer holds len * len_mult
    // bytes, and at least the `len` bytes copied in next.
    std::vector<Uint8> work(static_cast<std::size_t>(len) * std::max(cvt.len_mult, 1));
    std::memcpy(work.data(), buf, len);
    release();
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Error("audio: \"" + clip.resourcePath + "\" could not be converted: " + SDL_GetError());
        return nullptr;
    }
    int bytes = cvt.needed ? cvt.len_cvt : cvt.len;
    auto pcm = std::make_shared<Pcm>();
    // The division drops a partial frame at the end: with 4 bytes per stereo frame, 4098 bytes
    // give 1024 frames and the last 2 bytes are left out.
    pcm->frames = bytes / static_cast<int>(sizeof(std::int16_t) * m_channels);
    pcm->samples.resize(static_cast<std::size_t>(pcm->frames) * m_channels);
    std::memcpy(pcm->samples.data(), work.data(), pcm->samples.size() * sizeof(std::int16_t));

    m_decoded[clip.file] = pcm;
    m_decodedOrder.push_back(clip.file);
    // The fourth clip pushes out the one decoded first; a cache hit does not renew a clip's place.
    // A clip that is pushed out while playing lives on through m_pcm.
    if (m_decodedOrder.size() > kDecodedKept) {
        m_decoded.erase(m_decodedOrder.front());
        m_decodedOrder.erase(m_decodedOrder.begin());
    }
    return pcm;
}

// Starts the clip in place of whatever plays. When it returns false, the music already playing is
// left as it was.
bool SdlAudioDevice::Play(const AudioClip& clip, double startTime, bool loop) {
    auto pcm = Decode(clip);
    if (!pcm || pcm->frames == 0) return false;
    double length = static_cast<double>(pcm->frames) / m_rate;
    if (!std::isfinite(startTime) || startTime < 0) startTime = 0;
    // A looped start wraps into the clip: 10 s into a 4 s clip starts at 2 s. Without a loop, a
    // start at or past the end is refused below.
    if (loop) startTime = std::fmod(startTime, length);
    if (startTime >= length) return false;
    // Rounding can land one past the last frame: 0.99999 s into a one-second clip rounds to frame
    // 48000, and the minimum brings it back to 47999.
    std::int64_t first = std::min<std::int64_t>(std::llround(startTime * m_rate), pcm->frames - 1);

    // The music's start belongs to the start of the step that asked for it,
    // as a silent source counts it (it adds that step's time).
    double startGameTime = 0;
    if (World* w = World::Current()) {
        const FrameTime& t = w->time();
        startGameTime = t.time - (w->stepNumber() != t.frameCount ? t.deltaTime : 0.0);
    }
    // Taken after the decoding, since the hook waits on this mutex too and a slow file would hold
    // up its buffer.
    std::lock_guard lock(m_mutex);
    m_pcm = std::move(pcm);
    m_startClip = static_cast<double>(first) / m_rate;
    m_startGameTime = startGameTime;
    m_cursor = first;
    m_written = 0;
    m_length = length;
    m_loop = loop;
    m_playing = true;
    m_fadeLeft = m_fadeTotal = 0;
    ++m_playback;
    // Starts at the rounded frame and not at startTime, so that the clock and the samples agree.
    m_clock.Start(static_cast<double>(first) / m_rate, m_rate, Now());
    return true;
}

// Sets up the ramp that Fill applies: 0.5 s becomes 24000 frames at 48 kHz. A length that is zero,
// negative, not finite or rounds to no frames stops the music at once.
void SdlAudioDevice::FadeOut(double seconds) {
    std::lock_guard lock(m_mutex);
    if (!m_playing) return;
    std::int64_t frames = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds * m_rate) : 0;
    if (frames == 0) {
        m_playing = false;
        m_pcm.reset();
        return;
    }
    m_fadeLeft = m_fadeTotal = frames;
}

bool SdlAudioDevice::PlayEffect(const AudioClip& clip, float volume) {
    // A reference into the map, so loading fills the entry directly. A failed load erases the
    // empty entry again, and the next call retries.
    Mix_Chunk*& chunk = m_effects[clip.file];
    if (!chunk) chunk = Mix_LoadWAV(clip.file.c_str());
    if (!chunk) {
        Log::Warning("audio: the effect " + clip.file + " cannot be played: " + Mix_GetError());
        m_effects.erase(clip.file);
        return false;
    }
    // The volume is set on the chunk, which is shared, so it also changes a playing that is still
    // sounding. 0.5 becomes 64 of 128.
    Mix_VolumeChunk(chunk, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    return Mix_PlayChannel(-1, chunk, 0) >= 0;
}

// With the hook off, the mixer is closed and opened again while the playback state stays. On
// failure the hook stays off but that state is kept, so a later call can still pick the music up.
// Effects load again on their next use.
bool SdlAudioDevice::Reopen(std::string* error) {
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : m_effects) Mix_FreeChunk(chunk);
    m_effects.clear();
    Mix_CloseAudio();
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, kBufferFrames, nullptr, 0) != 0) {
        if (error) *error = Mix_GetError();
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_playing && m_pcm) {
            // Go on from what would be heard now: the clock kept time meanwhile.
            double heard = HeardLocked();
            // A finished clip puts the cursor at its end, where Fill writes silence; a loop that
            // rounds up to the end is wrapped to 0 there.
            m_cursor = std::min<std::int64_t>(std::llround(heard * m_rate), m_pcm->frames);
            m_written = 0;
            // The same playback going on: the step clock keeps its anchor.
            m_clock.Start(heard, m_rate, Now());
        }
    }
    Mix_HookMusic(&SdlAudioDevice::Hook, this);
    return true;
}

// Fills the cache ahead of time, so that a later Play of this file need not decode it, as long as
// it has not been pushed out.
void SdlAudioDevice::Prepare(const AudioClip& clip) { Decode(clip); }

std::optional<MusicReading> SdlAudioDevice::Reading() const {
    std::lock_guard lock(m_mutex);
    if (!m_playing) return std::nullopt;
    // Not folded into the clip, unlike Position(): where the clock says 5 s in a looped 4 s clip,
    // this gives 5 and Position() gives 1.
    double heard = m_clock.Heard(Now());
    if (!m_loop && heard >= m_length) return std::nullopt;
    MusicReading r;
    r.playback = m_playback;
    r.heard = heard;
    r.startClip = m_startClip;
    r.startGameTime = m_startGameTime;
    return r;
}

// The lock waits for a Fill in progress. The hook stays installed and writes silence from then on.
void SdlAudioDevice::Stop() {
    std::lock_guard lock(m_mutex);
    m_playing = false;
    m_pcm.reset();
}

// Folds a loop's time into the clip and holds a finished clip at its end. m_length is above zero
// here, as Play refuses empty clips; fmod needs that.
double SdlAudioDevice::HeardLocked() const {
    double heard = m_clock.Heard(Now());
    if (m_loop) return std::fmod(heard, m_length);
    return std::min(heard, m_length);
}

bool SdlAudioDevice::IsPlaying() const {
    std::lock_guard lock(m_mutex);
    if (!m_playing) return false;
    // A clip that ran out is over once its end has been heard.
    return m_loop || m_clock.Heard(Now()) < m_length;
}

double SdlAudioDevice::Position() const {
    std::lock_guard lock(m_mutex);
    if (!m_playing) return 0;
    return HeardLocked();
}

void SdlAudioDevice::SetVolume(float volume) {
    // A volume that is not finite becomes full volume. Fill reads the value once per buffer, so a
    // change is heard from the next one.
    m_volume = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
}

std::uint64_t SdlAudioDevice::playback() const {
    std::lock_guard lock(m_mutex);
    return m_playback;
}

double SdlAudioDevice::latency() const {
    std::lock_guard lock(m_mutex);
    return m_clock.latency();
}

void SdlAudioDevice::Hook(void* self, std::uint8_t* stream, int len) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    // The mixer counts bytes: 4096 of them are 1024 stereo frames.
    d->Fill(reinterpret_cast<std::int16_t*>(stream), len / static_cast<int>(sizeof(std::int16_t) * d->m_channels));
}

void SdlAudioDevice::Fill(std::int16_t* out, int frames) {
    // Silence first, so that returning early or running out of clip leaves no stale samples in the
    // buffer.
    std::memset(out, 0, static_cast<std::size_t>(frames) * m_channels * sizeof(std::int16_t));
    std::lock_guard lock(m_mutex);
    if (!m_playing || !m_pcm) return;
    // Given the count from before this buffer; m_written grows by `frames` only after the copying.
    m_clock.OnFill(m_written, frames, Now());
    const float volume = m_volume;
    int done = 0;
    // Takes several rounds when a loop wraps inside the buffer: a 1000-frame clip fills 1024
    // frames with 1000, then 24 from its start.
    while (done < frames) {
        if (m_cursor >= m_pcm->frames) {
            if (!m_loop) break;
            m_cursor = 0;
        }
        int n = static_cast<int>(std::min<std::int64_t>(frames - done, m_pcm->frames - m_cursor));
        const std::int16_t* src = m_pcm->samples.data() + m_cursor * m_channels;
        std::int16_t* dst = out + static_cast<std::ptrdiff_t>(done) * m_channels;
        if (m_fadeTotal > 0) {
            for (int f = 0; f < n; ++f) {
                // The gain falls in a line: with 12000 of 24000 frames left it is half the volume.
                // The maximum keeps it at zero when the fade ends inside this stretch.
                const float gain = volume * static_cast<float>(std::max<std::int64_t>(m_fadeLeft - f, 0)) /
                                   static_cast<float>(m_fadeTotal);
                for (int c = 0; c < m_channels; ++c)
                    dst[f * m_channels + c] = static_cast<std::int16_t>(src[f * m_channels + c] * gain);
            }
            m_fadeLeft -= n;
        } else if (volume >= 1.0f) {
            std::memcpy(dst, src, static_cast<std::size_t>(n) * m_channels * sizeof(std::int16_t));
        } else {
            for (int i = 0; i < n * m_channels; ++i) dst[i] = static_cast<std::int16_t>(src[i] * volume);
        }
        done += n;
        m_cursor += n;
    }
    // The clock counts time, not clip frames: silence after the end counts too.
    m_written += frames;
    // The fade has run out, so the clip is let go here, still under the lock.
    if (m_fadeTotal > 0 && m_fadeLeft <= 0) {
        m_playing = false;
        m_pcm.reset();
        m_fadeLeft = m_fadeTotal = 0;
    }
}
