// Songs made in the test: a drum pattern with a known tempo and first beat,
// written as WAV or OGG Vorbis, plus noise and silence.
#pragma once

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

// Tests fill this by position, as in DrumSong{140.0, 0.2, 40.0} for tempo, first beat and length.
// The first three fields are all doubles, so reordering them would still compile and quietly
// change the songs.
struct DrumSong {
    double bpm = 128.0;
    double firstBeat = 0.37;  // seconds
    double seconds = 30.0;
    unsigned rate = 44100;

    // Steps by one beat from firstBeat and stops before seconds: the defaults give 0.37, 0.839,
    // 1.308 and so on, 64 beats in all. The tempo must be positive, or the loop would not move
    // forward.
    std::vector<double> BeatTimes() const {
        std::vector<double> t;
        for (double b = firstBeat; b < seconds; b += 60.0 / bpm) t.push_back(b);
        return t;
    }

    // Kick on every beat, snare on beats 2 and 4, hats on the off-beats.
    std::vector<float> Render() const {
        std::vector<float> s(static_cast<std::size_t>(seconds * rate), 0.0f);
        // The fixed seed gives the same samples on each call within one build, so results do not
        // vary between runs.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        // Mixes a voice into the buffer by adding, so overlapping drums sum. The voice is called
        // once per sample, in order, with the seconds since its onset. Whatever would run past the
        // end of the song is cut off.
        auto add = [&](double at, double length, auto voice) {
            auto a = static_cast<std::size_t>(at * rate);
            auto n = static_cast<std::size_t>(length * rate);
            for (std::size_t i = 0; i < n && a + i < s.size(); ++i) s[a + i] += voice(static_cast<double>(i) / rate);
        };
        double beat = 60.0 / bpm;
        int k = 0;
        for (double t : BeatTimes()) {
            double phase = 0.0;
            add(t, 0.25, [&](double x) {
                // The pitch falls from 160 Hz towards 50 Hz, so the phase is summed sample by
                // sample; taking the sine of frequency times time would bend the sweep. The phase
                // restarts at 0 on each beat, making the kicks alike.
                phase += 2 * M_PI * (50.0 + 110.0 * std::exp(-x * 30.0)) / rate;
                return static_cast<float>(0.8 * std::sin(phase) * std::exp(-x * 14.0));
            });
            // k starts at 0, so odd values are the second and fourth beats of a bar.
            if (k % 2 == 1)
                add(t, 0.15, [&](double x) { return static_cast<float>(0.35 * noise(rng) * std::exp(-x * 25.0)); });
            add(t + beat / 2, 0.04,
                [&](double x) { return static_cast<float>(0.15 * noise(rng) * std::exp(-x * 90.0)); });
            ++k;
        }
        return s;
    }
};

inline std::vector<float> WhiteNoise(double seconds, unsigned rate, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> s(static_cast<std::size_t>(seconds * rate));
    for (auto& x : s) x = d(rng);
    return s;
}

// Writes a 16-bit mono PCM file. The numbers go out in the machine's own byte order, and WAV wants
// little-endian, so this relies on a little-endian host.
inline void WriteWav(const std::filesystem::path& file, const std::vector<float>& mono, unsigned rate) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + file.string());
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::uint32_t bytes = static_cast<std::uint32_t>(mono.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36, plus the samples.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // In order: fmt size, PCM, one channel, sample rate, bytes per second, bytes per frame, bits
    // per sample.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float x : mono) {
        // Kick and snare together may reach 1.15, so the clamp comes before scaling; without it
        // the value would not fit 16 bits.
        auto v = static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
        std::fwrite(&v, 2, 1, f);
    }
    std::fclose(f);
}

// Samples pass through the Vorbis encoder in chunks, come out as packets, are gathered into Ogg
// pages and then written. The three header packets must go in first, since a decoder needs them
// before the audio.
inline void WriteOgg(const std::filesystem::path& file, const std::vector<float>& mono, unsigned rate) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + file.string());
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, static_cast<long>(rate), 0.5f) != 0) throw std::runtime_error("vorbis init");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet header, comments, codes;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codes);
    ogg_page og;
    // Flushing forces out a page even when it is not full, so that the audio starts on a fresh
    // page, as Ogg Vorbis requires.
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, og.header_len, f);
        std::fwrite(og.body, 1, og.body_len, f);
    }
    // Moves whatever the encoder has ready into the file. It has to run after each
    // vorbis_analysis_wrote call. pageout yields a page only once enough data has gathered, so a
    // remainder stays in the stream until the final flush.
    auto drain = [&] {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    std::fwrite(og.header, 1, og.header_len, f);
                    std::fwrite(og.body, 1, og.body_len, f);
                }
            }
        }
    };
    const std::size_t chunk = 4096;
    for (std::size_t at = 0; at < mono.size(); at += chunk) {
        std::size_t n = std::min(chunk, mono.size() - at);
        // The encoder owns this buffer; it is filled first and then handed over by
        // vorbis_analysis_wrote with the count actually used, which is below 4096 for a shorter
        // last chunk.
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i) buf[0][i] = mono[at + i];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // A count of zero marks the end of the stream. Without it the encoder would hold back its last
    // samples and the song would come out short.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, og.header_len, f);
        std::fwrite(og.body, 1, og.body_len, f);
    }
    // The block goes before the encoder state it was made from, and the info struct last, because
    // the state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    std::fclose(f);
}

inline void WriteFlac(const std::filesystem::path& file, const std::vector<float>& mono, unsigned rate) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    std::vector<short> pcm(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
    // Counts frames, not samples; with one channel the two are equal.
    const sf_count_t wrote = sf_writef_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(f);
    // Checked after sf_close, so the handle is released even when this throws.
    if (wrote != static_cast<sf_count_t>(pcm.size())) throw std::runtime_error("short write to " + file.string());
}
