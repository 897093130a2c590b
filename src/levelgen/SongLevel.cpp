#include "levelgen/SongLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "leveltools/LevelCheck.h"
#include "leveltools/LevelSim.h"

namespace levelgen {

namespace {

std::string Fmt(const char* format, double a, double b = 0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(v.size() - 1))];
}

// mt19937 is the same sequence everywhere; the distributions of the standard
// library are not, so choices are made from raw draws.
class Draw {
public:
    explicit Draw(unsigned seed) : m_rng(seed) {}
    double Unit() { return static_cast<double>(m_rng() >> 8) / static_cast<double>(1u << 24); }
    bool Chance(double p) { return Unit() < p; }
    template <typename T>
    const T& Pick(const std::vector<T>& from) {
        return from[m_rng() % from.size()];
    }

private:
    std::mt19937 m_rng;
};

Look Palette(unsigned seed) {
    Look l;
    switch (seed % 4) {
        case 0:  // dusk
            break;
        case 1:  // sea
            l.sky = {0.08, 0.2, 0.32};
            l.ambient = {0.35, 0.45, 0.55};
            l.top = {0.55, 0.9, 0.95};
            l.body = {0.15, 0.3, 0.45};
            l.stripe = {0.1, 0.2, 0.32};
            l.block1 = {0.12, 0.25, 0.38};
            l.block2 = {0.2, 0.35, 0.5};
            l.orb = {0.6, 1, 0.95};
            l.crown = {0.4, 0.8, 0.7};
            l.accent = {1, 0.9, 0.5};
            break;
        case 2:  // ember
            l.sky = {0.2, 0.07, 0.06};
            l.ambient = {0.5, 0.35, 0.3};
            l.top = {1, 0.7, 0.4};
            l.body = {0.4, 0.18, 0.14};
            l.stripe = {0.28, 0.12, 0.1};
            l.block1 = {0.3, 0.12, 0.1};
            l.block2 = {0.45, 0.2, 0.14};
            l.orb = {1, 0.6, 0.3};
            l.crown = {0.9, 0.45, 0.25};
            l.accent = {1, 0.95, 0.55};
            break;
        default:  // meadow
            l.sky = {0.55, 0.75, 0.95};
            l.ambient = {0.55, 0.6, 0.55};
            l.top = {0.6, 0.9, 0.45};
            l.body = {0.45, 0.32, 0.22};
            l.stripe = {0.32, 0.22, 0.15};
            l.block1 = {0.4, 0.55, 0.7};
            l.block2 = {0.5, 0.65, 0.8};
            l.orb = {1, 0.95, 0.6};
            l.crown = {0.35, 0.7, 0.35};
            l.accent = {1, 0.8, 0.3};
            l.haze = 0.5;
            break;
    }
    l.seed = seed;
    return l;
}

struct Tuning {
    int minTapGap;          // beats between taps in an ordinary passage
    double accentQuantile;  // beats above this accent quantile ask for a jump
    double doubleChance;    // in loud passages
    double setPieceChance;  // at a section change: pad, rail, paw, drop or slope
    int maxRest;            // beats without a tap outside quiet passages
};

Tuning TuningFor(Difficulty d) {
    switch (d) {
        case Difficulty::Easy:
            return {4, 0.75, 0.0, 0.5, 12};
        case Difficulty::Normal:
            return {2, 0.55, 0.25, 0.7, 8};
        case Difficulty::Hard:
            return {1, 0.35, 0.5, 0.85, 6};
    }
    return {2, 0.55, 0.25, 0.7, 8};
}

class Generator {
public:
    Generator(const SongAnalysis& song, const SongLevelOptions& options)
        : m_song(song), m_options(options), m_tuning(TuningFor(options.difficulty)), m_draw(options.seed) {}

    SongLevel Run() {
        FitGrid();
        Describe();
        LayMoves();
        SongLevel out;
        out.planned = m_spec;
        out.layout = LayOut(m_spec.plan);
        for (long long f : out.layout.tapFrames) out.tapTimes.push_back(TapTime(f));
        std::sort(out.tapTimes.begin(), out.tapTimes.end());
        for (double t : out.tapTimes) {
            double off = OffBeat(t);
            out.tapOffsets.push_back(off);
            out.worstTapOffset = std::max(out.worstTapOffset, off);
        }
        return out;
    }

private:
    // One tempo for the whole level: the layout's beat grid is straight.
    void FitGrid() {
        const auto& b = m_song.beats;
        if (b.size() < 32) throw LayoutError{"the song has " + std::to_string(b.size()) + " beats; a level needs 32"};
        double n = static_cast<double>(b.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < b.size(); ++i) {
            double x = static_cast<double>(i);
            sx += x, sy += b[i], sxx += x * x, sxy += x * b[i];
        }
        m_period = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        m_first = (sy - m_period * sx) / n;
        double drift = 0;
        for (std::size_t i = 0; i < b.size(); ++i)
            drift = std::max(drift, std::abs(b[i] - (m_first + m_period * static_cast<double>(i))));
        if (drift > 0.015)
            throw LayoutError{Fmt(
                "the song's beat wanders %.0f ms from one steady tempo; a level needs it within 15 ms", drift * 1000)};
        m_spec.scene = m_options.scene;
        m_spec.music = m_options.music;
        m_spec.look = Palette(m_options.seed);
        Plan& plan = m_spec.plan;
        plan.tempo = 60.0 / m_period;
        // A beat is a whole number of path units, about 10 units a second; at
        // most 5, so a double jump's second tap half a beat on still lands.
        plan.unitsPerBeat = std::clamp(std::round(10.0 * m_period), 3.0, 5.0);
    }

    // Plan beat of song beat i: plan beat 0 is the start of the music.
    double PlanBeat(double i) const { return i + m_first / m_period; }
    double TapTime(long long frame) const {
        return static_cast<double>(frame - m_spec.plan.startPressFrame - 1) / 60.0;
    }
    double BeatTime(std::size_t i) const { return m_song.beats[i]; }

    // Distance of a music time from the nearest beat, or from a sounding half beat.
    double OffBeat(double t) const {
        double best = 1e9;
        const auto& b = m_song.beats;
        auto it = std::lower_bound(b.begin(), b.end(), t);
        for (auto j : {it - 1, it}) {
            if (j < b.begin() || j >= b.end()) continue;
            best = std::min(best, std::abs(*j - t));
            if (j + 1 < b.end()) {
                double half = (*j + *(j + 1)) / 2;
                if (HasOnset(half, 0.03)) best = std::min(best, std::abs(half - t));
            }
        }
        return best;
    }

    bool HasOnset(double t, double within) const {
        for (const auto& o : m_song.onsets)
            if (std::abs(o.time - t) <= within && o.strength > 0.05) return true;
        return false;
    }

    // Quiet, ordinary or loud, per beat, from the loudness around it.
    void Describe() {
        const auto& e = m_song.beatEnergy;
        std::vector<double> smooth(e.size());
        for (std::size_t i = 0; i < e.size(); ++i) {
            double sum = 0;
            int count = 0;
            for (std::size_t j = i >= 4 ? i - 4 : 0; j < std::min(e.size(), i + 5); ++j) sum += e[j], ++count;
            smooth[i] = sum / count;
        }
        double quiet = Quantile(smooth, 0.2), loud = Quantile(smooth, 0.7);
        m_level.resize(e.size());
        for (std::size_t i = 0; i < e.size(); ++i)
            m_level[i] = smooth[i] < std::min(quiet, 0.45) ? 0 : smooth[i] >= loud ? 2 : 1;
        m_accentBar = Quantile(m_song.beatAccent, m_tuning.accentQuantile);
        // The downbeat: the phase of four with the strongest accents.
        double best = -1;
        for (int phase = 0; phase < 4; ++phase) {
            double sum = 0;
            for (std::size_t i = phase; i < m_song.beatAccent.size(); i += 4) sum += m_song.beatAccent[i];
            if (sum > best) best = sum, m_downbeat = phase;
        }
    }

    // Adds a move if the level still lays out with it and its taps sit on the song.
    bool Try(Move m) {
        Plan& plan = m_spec.plan;
        std::vector<double> taps;
        if (m.kind == Move::Kind::Gap || m.kind == Move::Kind::Spike || m.kind == Move::Kind::Crate ||
            m.kind == Move::Kind::Up || m.kind == Move::Kind::Down || m.kind == Move::Kind::Double)
            taps.push_back(TapTime(TapFrame(plan, m.beat)));
        if (m.kind == Move::Kind::Double) taps.push_back(TapTime(TapFrame(plan, m.beat + m.second)));
        for (double t : taps)
            if (OffBeat(t) > m_options.maxTapOffset) return false;
        plan.moves.push_back(m);
        try {
            Layout l = LayOut(plan);
            m_y = m.kind == Move::Kind::Up || m.kind == Move::Kind::Down || m.kind == Move::Kind::Drop ||
                          m.kind == Move::Kind::Rail || m.kind == Move::Kind::Paw || m.kind == Move::Kind::Pad ||
                          m.kind == Move::Kind::Slope
                      ? CurrentY(l)
                      : m_y;
            return true;
        } catch (const LayoutError&) {
            plan.moves.pop_back();
            return false;
        }
    }

    static double CurrentY(const Layout& l) {
        double y = 0, z = -1e9;
        for (const Piece& p : l.pieces)
            if (p.kind == Piece::Kind::Ground && p.z1 > z && p.kind != Piece::Kind::Win) z = p.z1, y = p.y1;
        return y;
    }

    Move At(Move::Kind kind, std::size_t beat) const {
        Move m;
        m.kind = kind;
        m.beat = PlanBeat(static_cast<double>(beat));
        return m;
    }

    Move TapMove(std::size_t i) {
        std::vector<Move::Kind> kinds = {Move::Kind::Gap, Move::Kind::Gap, Move::Kind::Spike, Move::Kind::Spike,
                                         Move::Kind::Crate};
        if (m_y < 3) kinds.push_back(Move::Kind::Up);
        if (m_y > -3) kinds.push_back(Move::Kind::Down);
        Move m = At(m_draw.Pick(kinds), i);
        if (m.kind == Move::Kind::Gap) m.width = m_options.difficulty == Difficulty::Easy ? 1.6 : 2.0;
        if (m.kind == Move::Kind::Up) m.dy = 1;
        if (m.kind == Move::Kind::Down) m.dy = m_draw.Chance(0.5) ? 1 : 2;
        return m;
    }

    void SetPiece(std::size_t i) {
        std::vector<Move::Kind> kinds = {Move::Kind::Pad, Move::Kind::Rail, Move::Kind::Paw, Move::Kind::Slope};
        if (m_y > -3) kinds.push_back(Move::Kind::Drop);
        Move m = At(m_draw.Pick(kinds), i);
        if (m.kind == Move::Kind::Pad) m.beats = 2, m.dy = m_y < 2 ? 1 : 0;
        if (m.kind == Move::Kind::Slope) m.beats = 4, m.dy = m_y < 2 ? 1.5 : -1.5;
        if (m.kind == Move::Kind::Drop) m.dy = 1;
        if (m.kind == Move::Kind::Paw && m_y < -2) return;
        Try(m);
    }

    void LayMoves() {
        const std::size_t count = m_song.beats.size();
        // Two bars to find the beat, and the last bar under the win.
        const std::size_t first = 8, win = count - 5;
        if (win <= first + 16) throw LayoutError{"the song is too short for a level after its lead-in"};
        m_spec.plan.winBeat = PlanBeat(static_cast<double>(win));
        Try(At(Move::Kind::Section, 0));

        long lastTap = -100;
        std::size_t sectionFrom = first;
        for (std::size_t i = first; i + 4 < win; ++i) {
            const int level = m_level[i];
            // A change of loudness opens a section: a marker, maybe a set piece,
            // and scenery that follows the music.
            if (i == first || (level != m_level[i - 1] && i - sectionFrom >= 8)) {
                sectionFrom = i;
                Move marker = At(Move::Kind::Section, i);
                marker.name = level == 0 ? "quiet" : level == 2 ? "loud" : "theme";
                Try(marker);
                if (level == 2) {
                    Move orbs = At(Move::Kind::Orbs, i);
                    orbs.beats = 16;
                    Try(orbs);
                } else if (level == 1 && m_draw.Chance(0.5)) {
                    Move columns = At(Move::Kind::Columns, i);
                    columns.beats = 8;
                    Try(columns);
                }
                if (level > 0 && i > first && m_draw.Chance(m_tuning.setPieceChance)) {
                    SetPiece(i);
                    lastTap = static_cast<long>(i);
                    continue;
                }
            }
            const long sinceTap = static_cast<long>(i) - lastTap;
            int gap = m_tuning.minTapGap;
            if (level == 2) gap = std::max(1, gap / 2);
            if (level == 0) gap = std::max(4, gap * 2);
            if (sinceTap < gap) continue;
            const bool accent = m_song.beatAccent[i] >= m_accentBar;
            const bool due = level > 0 && sinceTap >= m_tuning.maxRest && static_cast<int>(i % 4) == m_downbeat;
            if (!accent && !due) continue;
            if (level == 0 && m_song.beatAccent[i] < Quantile(m_song.beatAccent, 0.9)) continue;
            bool placed = false;
            if (level == 2 && m_draw.Chance(m_tuning.doubleChance)) {
                Move d = At(Move::Kind::Double, i);
                d.second = 0.5;
                placed = Try(d);
            }
            if (!placed) placed = Try(TapMove(i));
            if (!placed && m_draw.Chance(0.3)) {
                Move arm = At(Move::Kind::Arm, i);
                Try(arm);
            }
            if (placed) lastTap = static_cast<long>(i);
        }
    }

    const SongAnalysis& m_song;
    SongLevelOptions m_options;
    Tuning m_tuning;
    Draw m_draw;
    PlannedLevel m_spec;
    double m_period = 0.5, m_first = 0.0, m_accentBar = 0.0, m_y = 0.0;
    int m_downbeat = 0;
    std::vector<int> m_level;
};

}  // namespace

std::optional<Difficulty> ParseDifficulty(const std::string& name) {
    if (name == "easy") return Difficulty::Easy;
    if (name == "normal") return Difficulty::Normal;
    if (name == "hard") return Difficulty::Hard;
    return std::nullopt;
}

const char* DifficultyName(Difficulty d) {
    switch (d) {
        case Difficulty::Easy:
            return "easy";
        case Difficulty::Normal:
            return "normal";
        case Difficulty::Hard:
            return "hard";
    }
    return "normal";
}

SongLevel GenerateSongLevel(const SongAnalysis& song, const SongLevelOptions& options) {
    return Generator(song, options).Run();
}

std::string VerifySongLevel(const std::string& sceneFile, const SongLevel& level) {
    CheckOptions check;
    check.tempo = level.planned.plan.tempo;
    check.offset = 0.0;  // plan beat 0 is the music's start
    check.beatToleranceMs = 20;
    for (const LevelMessage& m : CheckLevel(sceneFile, check))
        if (m.severity == LevelMessage::Severity::Error) return m.Format();

    std::string why;
    auto sim = LevelSim::Start(sceneFile, &why);
    if (!sim) return sceneFile + ": " + why;
    // Replay frames count from start-up; the run's first step follows the start press.
    std::vector<long long> taps = level.layout.tapFrames;
    std::sort(taps.begin(), taps.end());
    std::size_t next = 0;
    const long long limit = level.layout.winFrame - level.planned.plan.startPressFrame + 600;
    while (sim->outcome() == LevelSim::Outcome::Running && sim->frame() < limit) {
        const long long step = sim->frame() + 1;
        const bool tap = next < taps.size() && taps[next] - level.planned.plan.startPressFrame == step;
        if (tap) ++next;
        sim->Step(tap);
    }
    if (sim->outcome() == LevelSim::Outcome::Won) return {};
    char buf[200];
    std::snprintf(
        buf, sizeof buf, ": its own taps do not win it: the run %s at step %lld, z %.1f",
        sim->outcome() == LevelSim::Outcome::Failed ? ("ends by " + sim->failReason()).c_str() : "is still going",
        sim->frame(), static_cast<double>(sim->roleZ()));
    return sceneFile + buf;
}

}  // namespace levelgen
