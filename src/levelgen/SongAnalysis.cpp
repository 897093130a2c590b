/*
 * Finds a song's beats and how strong each one is, and can write a song out as 16-bit WAV.
 * AnalyseSong decodes to mono samples and hands them to AnalyseSamples, which runs aubio's beat
 * and onset trackers, fits the tracked beats to one even grid, folds the tempo into range, and
 * then places and rates the beats. Songs without a steady tempo are refused rather than guessed
 * at. Refusals travel as text naming the file, through the error argument or, for the WAV writer,
 * the return value. Both decoders share aubio's process-wide log hook, so they take turns.
 */
#include "levelgen/SongAnalysis.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/AtomicFile.h"

namespace {

// aubio reports through a process-wide log hook; while a decode runs its error
// lines are collected so the refusal can quote them.
std::mutex g_aubioLogMutex;
// Borrowed from the caller that is decoding; null outside an AubioLogScope, and changed only while
// the mutex is held.
std::string* g_aubioMessages = nullptr;

// Trims the line's end, drops the 13-character error prefix and joins several messages with "; ".
// Text with another prefix is kept whole.
void CollectAubioMessage(int, const char* message, void*) {
    if (!g_aubioMessages || !message) return;
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.rfind("AUBIO ERROR: ", 0) == 0) text.erase(0, 13);
    if (!g_aubioMessages->empty()) *g_aubioMessages += "; ";
    *g_aubioMessages += text;
}

// Holds the hook for one decode. The lock is a member, so it is released after the destructor's
// body has reset the hook and cleared the pointer. The sink must outlive the scope, and a thread
// must not open a second scope inside the first, because the mutex isn't recursive.
struct AubioLogScope {
    std::lock_guard<std::mutex> lock{g_aubioLogMutex};
    explicit AubioLogScope(std::string* sink) {
        g_aubioMessages = sink;
        aubio_log_set_level_function(AUBIO_LOG_ERR, CollectAubioMessage, nullptr);
        aubio_log_set_level_function(AUBIO_LOG_WRN, CollectAubioMessage, nullptr);
    }
    ~AubioLogScope() {
        aubio_log_reset();
        g_aubioMessages = nullptr;
    }
};

// These deleters let aubio's objects live in unique_ptr, so the early returns below free them;
// unique_ptr doesn't call a deleter for null.
struct SourceDeleter {
    void operator()(aubio_source_t* s) const { del_aubio_source(s); }
};
struct TempoDeleter {
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
struct OnsetDeleter {
    void operator()(aubio_onset_t* o) const { del_aubio_onset(o); }
};
struct FvecDeleter {
    void operator()(fvec_t* v) const { del_fvec(v); }
};
using Fvec = std::unique_ptr<fvec_t, FvecDeleter>;

// Takes a copy because nth_element reorders it. With an even count it returns the upper middle
// value: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

// Result of FitGrid: beat n lies at origin + n * period, and index and residual run parallel to
// the tracked beats. A residual means something only where the index isn't kDropped.
struct GridFit {
    double origin = 0.0;  // time of beat index 0 (the last tracked beat's grid point)
    double period = 0.0;
    std::vector<long> index;  // per tracked beat; LONG_MIN when dropped as an outlier
    std::vector<double> residual;
    double jitter = 0.0;
    double keptFraction = 0.0;   // of the beats after the tracker locked
    std::size_t lockedFrom = 0;  // first tracked beat of the steady run
};
constexpr long kDropped = LONG_MIN;

// Least squares of t = origin + period * n over the tracked beats, n counted
// back from the last one: the tracker wanders before it locks, so the end of
// the song is the firm ground. Outliers (a missed or doubled beat) are
// dropped and the fit repeated.
GridFit FitGrid(const std::vector<double>& tracked, double period) {
    GridFit fit;
    // Needs at least one tracked beat and a period above zero; the caller has refused songs with
    // fewer than 8 beats by then.
    fit.origin = tracked.back();
    fit.period = period;
    fit.index.assign(tracked.size(), kDropped);
    fit.residual.assign(tracked.size(), 0.0);
    for (int pass = 0; pass < 4; ++pass) {
        double sn = 0, st = 0, snn = 0, snt = 0, count = 0;
        // The first pass works from a rough period and so forgives more: for 0.5 s, 150 ms, then
        // 100 ms. Indices are worked out afresh in each pass, so a beat dropped early can return
        // once the line is better.
        double limit = fit.period * (pass == 0 ? 0.3 : 0.2);
        for (std::size_t i = 0; i < tracked.size(); ++i) {
            double n = std::round((tracked[i] - fit.origin) / fit.period);
            double r = tracked[i] - (fit.origin + n * fit.period);
            if (std::abs(r) > limit) {
                fit.index[i] = kDropped;
                continue;
            }
            fit.index[i] = static_cast<long>(n);
            sn += n;
            st += tracked[i];
            snn += n * n;
            snt += n * tracked[i];
            count += 1;
        }
        double denom = count * snn - sn * sn;
        // A line needs two different indices. Without them the denominator is zero, and the last
        // origin and period stand.
        if (count < 2 || denom <= 0) break;
        fit.period = (count * snt - sn * st) / denom;
        fit.origin = (st - fit.period * sn) / count;
    }
    // The steady run: from the earliest beat after which nine in ten fit.
    std::size_t keptAfter = 0;
    fit.lockedFrom = tracked.size();
    // Walks from the end towards the start and keeps overwriting, so the earliest beat that
    // qualifies wins. With 100 beats, beat 20 qualifies if it is kept itself and at least 72 of
    // the last 80 are.
    for (std::size_t i = tracked.size(); i-- > 0;) {
        if (fit.index[i] != kDropped) ++keptAfter;
        if (fit.index[i] != kDropped && keptAfter * 10 >= (tracked.size() - i) * 9) fit.lockedFrom = i;
    }
    double sq = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tracked.size(); ++i) {
        // Beats before the steady run are dropped even if they happen to fit, so later steps don't
        // take corrections from them.
        if (i < fit.lockedFrom) fit.index[i] = kDropped;
        if (fit.index[i] == kDropped) continue;
        // Measured again because the last pass moved the line after assigning the indices.
        double r = tracked[i] - (fit.origin + static_cast<double>(fit.index[i]) * fit.period);
        fit.residual[i] = r;
        sq += r * r;
        ++kept;
    }
    // With nothing kept the jitter is set huge, so such a song can't pass for a perfectly even
    // one.
    fit.jitter = kept ? std::sqrt(sq / static_cast<double>(kept)) : 1e9;
    std::size_t after = tracked.size() - std::min(fit.lockedFrom, tracked.size());
    fit.keptFraction = after ? static_cast<double>(kept) / static_cast<double>(after) : 0.0;
    return fit;
}

}  // namespace

std::optional<SongAnalysis> AnalyseSamples(const std::vector<float>& mono, unsigned sampleRate, const std::string& name,
                                           std::string& error, const SongAnalysisOptions& options) {
    SongAnalysis out;
    // A sample rate of 0 counts as no length instead of dividing by zero.
    out.duration = sampleRate ? static_cast<double>(mono.size()) / sampleRate : 0.0;
    if (out.duration < options.minSeconds) {
        char buf[160];
        std::snprintf(buf, sizeof buf, ": the song is %.1f s long; a level needs at least %.0f s", out.duration,
                      options.minSeconds);
        error = name + buf;
        return std::nullopt;
    }

    const unsigned hop = options.hopSize;
    std::unique_ptr<aubio_tempo_t, TempoDeleter> tempo(new_aubio_tempo("default", options.windowSize, hop, sampleRate));
    std::unique_ptr<aubio_onset_t, OnsetDeleter> onset(new_aubio_onset("default", options.windowSize, hop, sampleRate));
    if (!tempo || !onset) {
        error = name + ": the beat tracker could not start at " + std::to_string(sampleRate) + " Hz";
        return std::nullopt;
    }
    Fvec in(new_fvec(hop)), tempoOut(new_fvec(1)), onsetOut(new_fvec(1));

    std::vector<double> tracked;
    double peak = 0.0, strongest = 0.0, confidence = 0.0;
    // Rounds up so that the tail is analysed too: 1000 samples in hops of 512 make 2 hops, the
    // second filled up with zeros.
    const std::size_t hops = (mono.size() + hop - 1) / hop;
    for (std::size_t h = 0; h < hops; ++h) {
        std::size_t start = h * hop;
        for (unsigned i = 0; i < hop; ++i) {
            float s = start + i < mono.size() ? mono[start + i] : 0.0f;
            in->data[i] = s;
            peak = std::max(peak, static_cast<double>(std::abs(s)));
        }
        // Both trackers carry state from hop to hop, so the hops must be fed in order and without
        // gaps.
        aubio_tempo_do(tempo.get(), in.get(), tempoOut.get());
        if (tempoOut->data[0] != 0) {
            tracked.push_back(aubio_tempo_get_last_s(tempo.get()));
            // The best confidence of the whole song counts, since the tracker starts out unsure.
            confidence = std::max(confidence, static_cast<double>(aubio_tempo_get_confidence(tempo.get())));
        }
        aubio_onset_do(onset.get(), in.get(), onsetOut.get());
        if (onsetOut->data[0] != 0) {
            double strength = aubio_onset_get_descriptor(onset.get());
            out.onsets.push_back({aubio_onset_get_last_s(onset.get()), strength});
            strongest = std::max(strongest, strength);
        }
        // Reports the second half of the progress; AnalyseSong's decode reports the first.
        if (options.progress && h % 4096 == 0) options.progress(0.5 + 0.5 * static_cast<double>(h) / hops);
    }
    // Also guarantees that the peak used for the sound threshold further down is above zero.
    if (peak < 1e-3) {
        error = name + ": the song is silent";
        return std::nullopt;
    }
    if (tracked.size() < 8) {
        error = name + ": no beat could be tracked (" + std::to_string(tracked.size()) + " beats found)";
        return std::nullopt;
    }

    std::vector<double> gaps;
    // Skips the first two fifths, where the tracker may still be searching. With the minimum of 8
    // beats this leaves 4 gaps.
    for (std::size_t i = tracked.size() * 2 / 5 + 1; i < tracked.size(); ++i)
        gaps.push_back(tracked[i] - tracked[i - 1]);
    // A tracked beat lands on the hop grid, so one gap is coarse; the mean of
    // many gaps (a missed beat makes a gap of two) is fine.
    double roughPeriod = Median(gaps), sum = 0, beats = 0;
    for (double g : gaps) {
        // Counts how many beats a gap spans. With a rough period of 0.5, a gap of 1.02 is two
        // beats and adds 1.02 and 2; gaps more than 15% of a period off, or longer than four
        // beats, are left out.
        double k = std::round(g / roughPeriod);
        if (k >= 1 && k <= 4 && std::abs(g - k * roughPeriod) < 0.15 * roughPeriod) sum += g, beats += k;
    }
    GridFit fit = FitGrid(tracked, beats > 0 ? sum / beats : roughPeriod);
    out.beatJitter = fit.jitter;
    char buf[200];
    // Without a steady run this is the song's full length, which fails the 60% test below. When
    // there is a run, its kept share is at least 0.9 by construction.
    const double lockedAt = fit.lockedFrom < tracked.size() ? tracked[fit.lockedFrom] : out.duration;
    // Noise gives the tracker an even beat too, but it never grows sure of it.
    if (fit.keptFraction < 0.9 || fit.jitter > options.maxJitter || lockedAt > out.duration * 0.6 ||
        confidence < options.minConfidence) {
        std::snprintf(buf, sizeof buf,
                      ": no steady tempo (the tracked beats stray %.0f ms from one grid from %.1f s on; "
                      "tracker confidence %.2f)",
                      fit.jitter * 1000.0, lockedAt, confidence);
        error = name + buf;
        return std::nullopt;
    }

    // Trackers lock onto half or double the felt tempo as readily as onto it;
    // the grid is folded into the range runners are laid out for. Each kept
    // tracked beat keeps its place on the folded grid.
    std::vector<std::pair<long, double>> kept;
    for (std::size_t i = 0; i < tracked.size(); ++i)
        if (fit.index[i] != kDropped) kept.emplace_back(fit.index[i], fit.residual[i]);
    // Halving the period doubles the tempo, so indices double while residuals, being seconds,
    // stay. With a minBpm of 70 the threshold is 98: 60 bpm becomes 120 and index 5 becomes 10.
    // Folding only goes upwards; a tempo above maxBpm is refused next.
    while (60.0 / fit.period < options.minBpm * 1.4) {
        fit.period /= 2;
        for (auto& k : kept) k.first *= 2;
    }
    out.bpm = 60.0 / fit.period;
    if (out.bpm < options.minBpm || out.bpm > options.maxBpm) {
        std::snprintf(buf, sizeof buf, ": its tempo of %.1f bpm is outside %.0f to %.0f bpm", out.bpm, options.minBpm,
                      options.maxBpm);
        error = name + buf;
        return std::nullopt;
    }

    // Each beat follows the tracked beats near it (a live song drifts); beats
    // outside the tracked range, such as those before the tracker locked,
    // follow the grid.
    long firstIndex = static_cast<long>(std::ceil(-fit.origin / fit.period - 1e-9)) - 1;
    // The range begins one index before the first grid point at or after zero, because a
    // correction can still pull that beat into the song. For origin 10.1, period 0.5 and a 12 s
    // song it runs from -21 (at -0.4 s) to 3 (at 11.6 s).
    long lastIndex = static_cast<long>(std::floor((out.duration - fit.origin) / fit.period - 1e-9));
    // Beats belong to where the music sounds, not to a silent lead-in or tail.
    const double floor = peak * 0.01;
    // Sound is whatever reaches 1% of the peak, so faint noise at either end doesn't count.
    std::size_t firstSound = 0, lastSound = mono.size();
    while (firstSound < mono.size() && std::abs(mono[firstSound]) < floor) ++firstSound;
    while (lastSound > firstSound && std::abs(mono[lastSound - 1]) < floor) --lastSound;
    // A quarter of a beat of slack on both sides keeps a beat estimated slightly ahead of the
    // first sound or after the last.
    const double soundFrom = static_cast<double>(firstSound) / sampleRate - fit.period / 4;
    const double soundTo = static_cast<double>(lastSound) / sampleRate + fit.period / 4;
    // The kept beats are in rising index order and n only grows, so the window's start never has
    // to move back.
    std::size_t lo = 0;
    for (long n = firstIndex; n <= lastIndex; ++n) {
        while (lo < kept.size() && kept[lo].first < n - 16) ++lo;
        std::vector<double> near;
        for (std::size_t j = lo; j < kept.size() && kept[j].first <= n + 16; ++j) near.push_back(kept[j].second);
        // The median of the offsets within 16 grid beats either way, so one stray beat doesn't
        // bend its neighbours. With fewer than 4 to go by, the plain grid is used.
        double correction = near.size() >= 4 ? Median(near) : 0.0;
        double t = fit.origin + static_cast<double>(n) * fit.period + correction;
        // A beat on the very first sample may be estimated a hair early.
        if (t < 0.0 && t > -fit.period / 8) t = 0.0;
        if (t >= std::max(0.0, soundFrom) && t < std::min(out.duration, soundTo)) out.beats.push_back(t);
    }

    // Scales strengths so the strongest onset is 1. This must precede the accent loop, which
    // copies them.
    for (auto& o : out.onsets) o.strength = strongest > 0 ? o.strength / strongest : 0.0;
    out.beatEnergy.assign(out.beats.size(), 0.0);
    out.beatAccent.assign(out.beats.size(), 0.0);
    double loudest = 0.0;
    for (std::size_t i = 0; i < out.beats.size(); ++i) {
        // A beat lasts until the next one; the last has none and gets one grid period, cut off at
        // the end of the samples.
        double end = i + 1 < out.beats.size() ? out.beats[i + 1] : out.beats[i] + fit.period;
        auto a = static_cast<std::size_t>(out.beats[i] * sampleRate);
        auto b = std::min(mono.size(), static_cast<std::size_t>(end * sampleRate));
        double sq = 0;
        for (std::size_t s = a; s < b; ++s) sq += static_cast<double>(mono[s]) * mono[s];
        // Root mean square rather than a sum, so a slightly longer beat doesn't count as louder.
        out.beatEnergy[i] = b > a ? std::sqrt(sq / static_cast<double>(b - a)) : 0.0;
        loudest = std::max(loudest, out.beatEnergy[i]);
        // The strongest onset within a quarter beat on either side, 125 ms at 120 bpm; a beat
        // without one keeps 0.
        for (const auto& o : out.onsets)
            if (std::abs(o.time - out.beats[i]) <= fit.period * 0.25)
                out.beatAccent[i] = std::max(out.beatAccent[i], o.strength);
    }
    if (loudest > 0)
        for (auto& e : out.beatEnergy) e /= loudest;
    if (options.progress) options.progress(1.0);
    return out;
}

std::optional<SongAnalysis> AnalyseSong(const std::filesystem::path& file, std::string& error,
                                        const SongAnalysisOptions& options) {
    std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = name + ": not a readable file";
        return std::nullopt;
    }
    std::vector<float> mono;
    unsigned rate = 0;
    {
        std::string messages;
        // Declared after the messages it fills and before the source, so the source closes while
        // the hook is still in place. The block ends before the analysis, which therefore doesn't
        // hold up other decodes.
        AubioLogScope scope(&messages);
        // A rate of 0 asks aubio for the file's own sample rate, so nothing is resampled.
        std::unique_ptr<aubio_source_t, SourceDeleter> source(new_aubio_source(name.c_str(), 0, options.hopSize));
        if (!source) {
            error = name + ": cannot be decoded" + (messages.empty() ? "" : " (" + messages + ")");
            return std::nullopt;
        }
        rate = aubio_source_get_samplerate(source.get());
        // At least 1, because the progress divides by it and a source may report no length.
        double expected = std::max<double>(1.0, aubio_source_get_duration(source.get()));
        Fvec buffer(new_fvec(options.hopSize));
        uint_t read = 0;
        // A short read marks the end. A song that fills its last hop exactly takes one more round
        // that reads 0 samples.
        do {
            aubio_source_do(source.get(), buffer.get(), &read);
            mono.insert(mono.end(), buffer->data, buffer->data + read);
            if (options.progress && (mono.size() / options.hopSize) % 4096 == 0)
                options.progress(std::min(0.5, 0.5 * static_cast<double>(mono.size()) / expected));
        } while (read == options.hopSize);
        if (rate == 0) {
            error = name + ": cannot be decoded (no sample rate)";
            return std::nullopt;
        }
    }
    // MP3 decoders start with a delay of their own, so every tracked time is
    // late by it; the beats are taken back by that much.
    auto analysis = AnalyseSamples(mono, rate, name, error, options);
    // Shifted only after the analysis, so energy and accent were measured where the decoded
    // samples actually lie. Times within the first 18 ms stop at 0 instead of going negative.
    if (analysis && (file.extension() == ".mp3" || file.extension() == ".MP3")) {
        constexpr double kMp3DecoderDelay = 0.018;
        for (auto& b : analysis->beats) b = std::max(0.0, b - kMp3DecoderDelay);
        for (auto& o : analysis->onsets) o.time = std::max(0.0, o.time - kMp3DecoderDelay);
    }
    return analysis;
}

bool PlaysAsItIs(const std::filesystem::path& song) {
    std::string ext = song.extension().string();
    // Compares without regard to case, so ".OGG" counts. The cast to unsigned char is needed
    // because tolower is undefined for negative values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".wav" || ext == ".ogg";
}

// Returns an empty string on success and otherwise the reason. The whole song is held in memory,
// first as samples and then as the file's bytes.
std::string WriteSongAsWav(const std::filesystem::path& song, const std::filesystem::path& wav) {
    const std::string name = song.string();
    std::string messages;
    std::vector<std::int16_t> pcm;
    unsigned rate = 0, channels = 0;
    {
        AubioLogScope scope(&messages);
        std::unique_ptr<aubio_source_t, SourceDeleter> source(new_aubio_source(name.c_str(), 0, 4096));
        if (!source) return name + ": cannot be decoded" + (messages.empty() ? "" : " (" + messages + ")");
        rate = aubio_source_get_samplerate(source.get());
        // The output is mono or stereo; a song with more channels is limited to two.
        channels = std::clamp<unsigned>(aubio_source_get_channels(source.get()), 1, 2);
        std::unique_ptr<fmat_t, void (*)(fmat_t*)> buffer(new_fmat(channels, 4096), del_fmat);
        uint_t read = 0;
        do {
            aubio_source_do_multi(source.get(), buffer.get(), &read);
            // Samples are interleaved, one per channel for each frame, as WAV expects. Clamping
            // first keeps loud peaks from wrapping round in 16 bits; 0.5 becomes 16384.
            for (uint_t i = 0; i < read; ++i)
                for (unsigned c = 0; c < channels; ++c)
                    pcm.push_back(
                        static_cast<std::int16_t>(std::lround(std::clamp(buffer->data[c][i], -1.0f, 1.0f) * 32767.0f)));
        } while (read == 4096);
    }
    if (rate == 0 || pcm.empty()) return name + ": cannot be decoded (no samples)";
    std::string bytes;
    // Numbers are copied in the machine's own byte order, which matches WAV's on a little-endian
    // machine.
    auto u32 = [&](std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    const auto data = static_cast<std::uint32_t>(pcm.size() * 2);
    bytes += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + data);
    bytes += "WAVEfmt ";
    // A 16-byte format chunk for plain PCM: channels, rate, bytes per second, bytes per frame and
    // bits per sample. Stereo at 44100 Hz gives 176400 bytes per second and 4 per frame.
    u32(16), u16(1), u16(static_cast<std::uint16_t>(channels)), u32(rate), u32(rate * channels * 2),
        u16(static_cast<std::uint16_t>(channels * 2)), u16(16);
    bytes += "data";
    u32(data);
    bytes.append(reinterpret_cast<const char*>(pcm.data()), data);
    // A failed write names the WAV, while the failures above name the song.
    if (auto why = AtomicFile::Write(wav, bytes)) return wav.string() + ": " + *why;
    return {};
}
