/*
 * Searches for taps that win a level, using fork as the snapshot: a child process inherits the
 * whole simulation, plays on from it and sends its answer back through a pipe, while the parent's
 * state stays put. Each search node plays on untapped to see where the run ends, tries taps before
 * that point and recurses after each one that makes a jump. Once a win is found, the room each tap
 * has to move is measured on the way back up. Counters and the furthest death live in shared
 * memory, since a child's ordinary memory is lost with it.
 */
#include "leveltools/LevelSolver.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "leveltools/LevelLayout.h"
#include "leveltools/LevelSim.h"
#include "platform/Log.h"
#include "screens/LevelDataModule.h"
#include "tables/LocalDataManager.h"

namespace {
using Words = std::vector<std::int64_t>;
constexpr double kDt = LevelSim::kStep;

// Search-wide counters, shared by every forked snapshot.
struct Shared {
    std::atomic<int> evaluations{0};
    // Guards the died fields below, which must change together; evaluations is atomic by itself.
    std::atomic_flag lock = ATOMIC_FLAG_INIT;
    long long diedFrame = 0;
    // Lies below any real position, so the first death is recorded.
    float diedZ = -1e30f;
    double diedTime = 0;
    // A fixed array, because a std::string could keep its text on the heap of one process, where
    // the others cannot read it.
    char diedReason[64] = {};
};
Shared* g_shared = nullptr;

// Keeps the death that got furthest along z; on a tie the earlier one stays. The spin lock stops
// children that run in parallel from mixing the fields of two deaths.
void NoteDeath(const LevelSim& sim) {
    while (g_shared->lock.test_and_set(std::memory_order_acquire)) {
    }
    if (sim.roleZ() > g_shared->diedZ) {
        g_shared->diedZ = sim.roleZ();
        g_shared->diedFrame = sim.frame();
        g_shared->diedTime = sim.musicTime();
        std::snprintf(g_shared->diedReason, sizeof g_shared->diedReason, "%s", sim.failReason().c_str());
    }
    g_shared->lock.clear(std::memory_order_release);
}

// A pipe may accept fewer bytes than offered, so the rest is sent in further writes.
bool WriteAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Returns the child's pid with the read end of the pipe in readFd, or -1 with both ends closed.
// The child sends a word count and then the words, and never returns from here.
pid_t Spawn(const std::function<Words()>& body, int* readFd) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    // Text still buffered would be copied into the child and come out a second time if the child
    // flushed it.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        // A snapshot never outlives the search that made it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(fds[0]);
        Words w = body();
        std::int64_t n = static_cast<std::int64_t>(w.size());
        // The child leaves by _exit, so the destructors and exit handlers of the inherited state
        // do not run in it.
        bool ok = WriteAll(fds[1], &n, sizeof n) && WriteAll(fds[1], w.data(), w.size() * sizeof(std::int64_t));
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    *readFd = fds[0];
    return pid;
}

// Empty when the child died without answering.
Words Collect(pid_t pid, int fd) {
    Words w;
    std::int64_t n = 0;
    std::string buf;
    char chunk[4096];
    // Reads to the end before waiting. A child with more to say than the pipe holds blocks until
    // it is read, so waiting first would hang both.
    for (ssize_t r; (r = ::read(fd, chunk, sizeof chunk)) > 0;) buf.append(chunk, static_cast<std::size_t>(r));
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (buf.size() < sizeof n) return w;
    std::memcpy(&n, buf.data(), sizeof n);
    // The length must fit exactly: three words arrive as 8 + 24 = 32 bytes. A child killed halfway
    // through its answer therefore counts as one that gave none.
    if (n < 0 || buf.size() != sizeof n + static_cast<std::size_t>(n) * sizeof(std::int64_t)) return w;
    w.resize(static_cast<std::size_t>(n));
    std::memcpy(w.data(), buf.data() + sizeof n, w.size() * sizeof(std::int64_t));
    return w;
}

// Runs `body` from this process's state in a snapshot; this state is untouched.
Words InSnapshot(const std::function<Words()>& body) {
    int fd = -1;
    pid_t pid = Spawn(body, &fd);
    // A failed fork gives the same empty answer as a child that died, so callers handle one case.
    if (pid < 0) return {};
    return Collect(pid, fd);
}

// Several snapshots at once, at most `jobs` alive; answers in order.
std::vector<Words> InSnapshots(const std::vector<std::function<Words()>>& bodies, int jobs) {
    std::vector<Words> out(bodies.size());
    std::vector<std::pair<pid_t, int>> running(bodies.size(), {-1, -1});
    std::size_t next = 0, done = 0;
    while (done < bodies.size()) {
        // next - done is the number of children started and not yet collected. With jobs at 4,
        // children 0 to 3 start at once, and child 4 waits until child 0 is collected even if
        // child 2 finished before. A jobs value below 1 counts as 1.
        while (next < bodies.size() && static_cast<int>(next - done) < std::max(1, jobs)) {
            int fd = -1;
            pid_t pid = Spawn(bodies[next], &fd);
            running[next] = {pid, fd};
            ++next;
        }
        auto [pid, fd] = running[done];
        if (pid >= 0) out[done] = Collect(pid, fd);
        ++done;
    }
    return out;
}

// The first word of an answer. Callers test for kWon alone, so a tap without effect is dropped
// like a lost run.
enum Status : std::int64_t { kFailed = 0, kWon = 1, kNoEffect = 2 };

// Depth-first search from the state m_sim is in. Node and Window step the simulation only inside
// snapshots and leave it where it was; RunOut moves it and so must be called in one. Simulation
// and options are held by reference and have to outlive the search.
class Search {
public:
    Search(LevelSim& sim, const SolveOptions& o) : m_sim(sim), m_o(o) {}

    // From the current state (just after the last tap, or the run's start):
    // [status, winFrame, n, then n × (frame, early, late)]. A tap that does
    // not carry the run past `mustPass` (where it failed without the tap)
    // changed nothing worth keeping.
    Words Node(long long mustPass = -1) {
        // Each node and each tried tap costs one evaluation. Once they are used up the search
        // answers with a failure, even if untried taps remain.
        if (g_shared->evaluations++ >= m_o.maxEvaluations) return {kFailed};
        long long f0 = m_sim.frame();
        double t0 = m_sim.musicTime();
        // The untapped run shows whether another tap is needed at all and, if so, the step before
        // which it has to come.
        Words probe = InSnapshot([&] {
            RunOut({});
            return Words{m_sim.outcome() == LevelSim::Outcome::Won ? kWon : kFailed, m_sim.frame()};
        });
        if (probe.size() != 2) return {kFailed};
        if (probe[0] == kWon) return {kWon, probe[1], 0};
        long long death = probe[1];
        // A run that neither wins nor fails has nothing a tap could fix.
        if (death >= m_o.maxFrames) return {kFailed};
        // If the run ended at step 300 without the last tap and still ends at 300 with it, that
        // tap is given up here.
        if (death <= mustPass) return {kFailed};

        for (long long c : Candidates(f0, t0, death)) {
            if (g_shared->evaluations.load() >= m_o.maxEvaluations) break;
            Words r = InSnapshot([&]() -> Words {
                g_shared->evaluations++;
                while (m_sim.frame() < c - 1) m_sim.Step(false);
                // frame() counts finished steps, so after stepping to c - 1 the tap falls in step
                // c.
                if (!m_sim.Step(true)) return {kNoEffect};
                if (m_sim.outcome() == LevelSim::Outcome::Failed) {
                    NoteDeath(m_sim);
                    return {kFailed};
                }
                if (m_sim.outcome() == LevelSim::Outcome::Won) return {kWon, m_sim.frame(), 0};
                // The recursion stays in this child, whose state is now just after the tap. Each
                // further tap thus adds one more level of waiting processes.
                return Node(death);
            });
            if (r.size() < 3 || r[0] != kWon) continue;
            std::vector<long long> after;
            // The later taps lie in triples from index 3 on, so their frames are r[3], r[6] and so
            // on.
            for (std::size_t i = 0; i < static_cast<std::size_t>(r[2]); ++i) after.push_back(r[3 + i * 3]);
            // This process still stands at f0, so Window can replay the tap at shifted steps from
            // here.
            auto [early, late] = Window(f0, c, after);
            // The new tap goes in front of the later ones, which keeps the triples ascending by
            // frame. The first win ends the search, so the order of Candidates decides which
            // solution is found.
            Words out{kWon, r[1], r[2] + 1, c, early, late};
            out.insert(out.end(), r.begin() + 3, r.end());
            return out;
        }
        return {kFailed};
    }

private:
    // Untapped except at `taps` (ascending), until the run ends.
    void RunOut(const std::vector<long long>& taps) {
        std::size_t next = 0;
        while (m_sim.outcome() == LevelSim::Outcome::Running && m_sim.frame() < m_o.maxFrames) {
            // A tap meant for step 50 is given while frame() is 49.
            bool tap = next < taps.size() && taps[next] == m_sim.frame() + 1;
            if (tap) ++next;
            m_sim.Step(tap);
        }
        // A run stopped by maxFrames is noted as well, not only one that failed.
        if (m_sim.outcome() != LevelSim::Outcome::Won) NoteDeath(m_sim);
    }

    // `f0` is the last tap's step (or the start), so the next may come minGap later.
    std::vector<long long> Candidates(long long f0, double t0, long long death) const {
        struct C {
            long long frame;
            int rank;
        };
        std::vector<C> cs;
        // Ends before death, the step at which the untapped run was already over.
        for (long long f = f0 + (f0 > 0 ? m_o.minGap : 1); f < death; ++f) {
            double t = t0 + (f - f0) * kDt;
            int rank = 6;
            if (m_o.beats) {
                const BeatGrid& b = *m_o.beats;
                double s1 = std::abs(b.OffsetFromGrid(t, 1)) / kDt, s2 = std::abs(b.OffsetFromGrid(t, 2)) / kDt,
                       s4 = std::abs(b.OffsetFromGrid(t, 4)) / kDt;
                // The distances are in steps. At tempo 120 a beat lasts 30 steps, so one step off
                // a beat ranks 1, a step on the half beat ranks 2, and one far from beats, halves
                // and quarters ranks 5. Without a beat grid every step keeps rank 6.
                rank = s1 <= 0.5 ? 0 : s1 <= 1.5 ? 1 : s2 <= 0.5 ? 2 : s2 <= 1.5 ? 3 : s4 <= 0.5 ? 4 : 5;
            }
            cs.push_back({f, rank});
        }
        // Within a rank the latest step comes first, so taps close to where the run ended are
        // tried before early ones.
        std::stable_sort(cs.begin(), cs.end(),
                         [](const C& a, const C& b) { return a.rank != b.rank ? a.rank < b.rank : a.frame > b.frame; });
        std::vector<long long> out;
        for (std::size_t i = 0; i < cs.size() && static_cast<int>(i) < m_o.candidatesPerTap; ++i)
            out.push_back(cs[i].frame);
        return out;
    }

    // How far the tap at `c` can move, alone, and the run still win. Each
    // side is probed outwards, `jobs` shifts at a time, up to its first loss.
    std::pair<int, int> Window(long long f0, long long c, const std::vector<long long>& after) {
        long long next = after.empty() ? m_o.maxFrames : after.front();
        // Keeps the moved tap minGap away from its neighbours on both sides. The run's start is no
        // tap and asks for no gap, and without a later tap maxFrames is the bound.
        auto allowed = [&](long long f) {
            return f >= 1 && !(f0 > 0 && f < f0 + m_o.minGap) && f <= next - m_o.minGap;
        };
        // The run as solved, at the step before the next tap (or at its end).
        long long checkpoint = after.empty() ? -1 : next - 1;
        // Called without a reference it stops at the checkpoint and returns the fingerprint there.
        // With one it plays to the end, unless the fingerprints agree at the checkpoint, which
        // settles the win early. A checkpoint of -1 matches no frame.
        auto runFrom = [this, &after, checkpoint](const Words* reference) -> Words {
            std::size_t i = 0;
            while (m_sim.outcome() == LevelSim::Outcome::Running && m_sim.frame() < m_o.maxFrames) {
                if (m_sim.frame() == checkpoint) {
                    if (!reference) return m_sim.Fingerprint();
                    if (m_sim.Fingerprint() == *reference) return {kWon};  // from here on it is the solved run
                }
                bool tap = i < after.size() && after[i] == m_sim.frame() + 1;
                if (tap) ++i;
                m_sim.Step(tap);
            }
            if (!reference) return {};
            return {m_sim.outcome() == LevelSim::Outcome::Won ? kWon : kFailed};
        };
        // Stays empty when no tap follows or the snapshot fails. A fingerprint has at least two
        // words and so never equals it, and the shifted runs are then played to their end.
        Words reference;
        if (checkpoint > 0)
            reference = InSnapshot([&]() -> Words {
                while (m_sim.frame() < c - 1) m_sim.Step(false);
                m_sim.Step(true);
                return runFrom(nullptr);
            });
        int reach[2] = {0, 0};
        for (int side = 0; side < 2; ++side) {
            int sign = side == 0 ? -1 : 1;
            bool open = true;
            // The inner loop advances d, so each pass probes the next batch of shifts.
            for (int d = 1; open && d <= m_o.windowLimit;) {
                std::vector<std::function<Words()>> probes;
                for (; d <= m_o.windowLimit && static_cast<int>(probes.size()) < std::max(1, m_o.jobs); ++d) {
                    long long f = c + sign * d;
                    if (!allowed(f)) break;
                    // f is captured by value because the probes run after the loop has moved on;
                    // the names taken by reference outlive them.
                    probes.push_back([this, f, &runFrom, &reference]() -> Words {
                        while (m_sim.frame() < f - 1) m_sim.Step(false);
                        if (!m_sim.Step(true)) return {kNoEffect};
                        return runFrom(&reference);
                    });
                }
                if (probes.empty()) break;
                // Answers come back by distance, not by finishing time. If a batch gives win, win,
                // loss, win, the reach is 2 and the last win is ignored.
                for (const Words& w : InSnapshots(probes, m_o.jobs)) {
                    if (w.empty() || w[0] != kWon) {
                        open = false;
                        break;
                    }
                    ++reach[side];
                }
                if (open && !allowed(c + sign * d)) break;
            }
        }
        return {reach[0], reach[1]};
    }

    LevelSim& m_sim;
    const SolveOptions& m_o;
};
}  // namespace

SolveResult SolveLevel(const std::string& sceneFile, SolveOptions o) {
    SolveResult result;
    std::string why;
    std::unique_ptr<LevelSim> sim = LevelSim::Start(sceneFile, &why);
    if (!sim) {
        result.error = why;
        return result;
    }
    // A beat grid given by the caller takes precedence. If none can be read either, the search
    // goes on with all steps ranked alike.
    if (!o.beats) {
        LevelMessages ignored;
        if (auto scene = LevelScene::Load(sceneFile, ignored)) o.beats = scene->ReadBeatGrid(nullptr);
    }
    result.beats = o.beats;
    // Twice the level's length at its run speed, and ten seconds more, is
    // long enough to wait for any run to end.
    {
        LevelMessages ignored;
        if (auto scene = LevelScene::Load(sceneFile, ignored)) {
            LevelLayout L = LevelLayout::Measure(*scene);
            // A level 200 long at speed 10 takes 20 s, so the limit becomes 2 * 20 + 10 = 50 s, or
            // about 3000 steps. The caller's maxFrames can only be lowered by this.
            if (L.speed > 0 && L.endZ > L.startZ)
                o.maxFrames = std::min<long long>(
                    o.maxFrames, static_cast<long long>(((L.endZ - L.startZ) / L.speed * 2 + 10) / kDt));
        }
    }

    // Mapped before the first fork so that the children inherit it, and shared so that their
    // writes reach this process.
    void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) {
        result.error = "no shared memory for the search";
        return result;
    }
    g_shared = new (mem) Shared();
    double t0 = sim->musicTime();
    long long f0 = sim->frame();
    Search search(*sim, o);
    Words r = search.Node();
    // Copied out before the memory is unmapped, when every child has been collected. A won result
    // also carries the furthest death among the failed tries.
    result.evaluations = g_shared->evaluations.load();
    result.diedFrame = g_shared->diedFrame;
    result.diedZ = g_shared->diedZ;
    result.diedTime = g_shared->diedTime;
    result.diedReason = g_shared->diedReason;
    g_shared->~Shared();
    ::munmap(mem, sizeof(Shared));
    g_shared = nullptr;

    if (r.size() >= 3 && r[0] == kWon) {
        result.won = true;
        result.winFrame = r[1];
        for (std::size_t i = 0; i < static_cast<std::size_t>(r[2]); ++i) {
            SolvedTap t;
            t.frame = r[3 + i * 3];
            t.early = static_cast<int>(r[4 + i * 3]);
            t.late = static_cast<int>(r[5 + i * 3]);
            t.musicTime = t0 + (t.frame - f0) * kDt;
            t.beatOffset = o.beats ? o.beats->OffsetFromBeat(t.musicTime) : 0;
            result.taps.push_back(t);
        }
        // The z of each tap: one more plain run of the solution.
        std::size_t next = 0;
        // The search stepped only its children, so sim still stands at the start and can play the
        // solution itself. Each z is taken after the step with the tap, and the run stops after
        // the last one.
        while (sim->outcome() == LevelSim::Outcome::Running && next < result.taps.size()) {
            bool tap = result.taps[next].frame == sim->frame() + 1;
            sim->Step(tap);
            if (tap) result.taps[next++].z = sim->roleZ();
        }
    }
    return result;
}

// Inverts the mapping from number to id by trying the numbers from 0 up to the row count. The
// lowest one whose row bears this scene name wins.
std::optional<int> LevelNumberForScene(const std::string& sceneName) {
    CaptureLog quiet;  // the mapping's info lines are not the tool's output
    auto rows = LocalDataManager::Instance().GetLocalModelManager().GetLevels_tableModelInstance().GetAllElements();
    for (int n = 0; n <= static_cast<int>(rows.size()); ++n) {
        int id = LevelDataModule::LevelIdForNumber(n, rows);
        for (const auto& row : rows)
            if (row && row->id == id && row->levelName == sceneName) return n;
    }
    return std::nullopt;
}

// Meant for a won result, since winFrame and the taps are filled only then. With startFrame 30, a
// tap in run step 45 becomes a press in replay frame 75.
std::string SolutionReplayJson(const SolveResult& result, const ReplayPlan& plan) {
    nlohmann::ordered_json j;
    j["scene"] = plan.scene;
    // The start press takes effect in its own frame and the run's first step is
    // the frame after it: run step t is replay frame startFrame + t.
    long long base = plan.startFrame;
    j["endFrame"] = base + result.winFrame + plan.tail;
    // The solver's step of 1/60 s, rounded to nine decimals.
    j["dt"] = 0.016666667;
    if (plan.levelNum) j["prefs"] = {{"CurrentLevelNum", *plan.levelNum}};
    nlohmann::ordered_json presses = nlohmann::ordered_json::array();
    // Only the start press needs a place on the canvas; the taps carry none, just as the
    // simulation presses without a position.
    presses.push_back({{"frame", plan.startFrame}, {"canvas", {plan.startX, plan.startY}}});
    for (const SolvedTap& t : result.taps) presses.push_back({{"frame", base + t.frame}});
    j["presses"] = presses;
    return j.dump(2) + "\n";
}
