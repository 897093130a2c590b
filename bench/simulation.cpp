// The core's cost on generated levels of 1k, 10k and 100k elements, side by
// side: one simulation frame during a run, leaving the level, destroying N
// objects, registering and removing N event handlers, and plain memory swept
// like the destroyed objects for reference. Heap allocations made inside the
// timed frames are counted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "Caches.h"
#include "app/EventSystemManager.h"
#include "app/HandleEvent.h"
#include "platform/Replay.h"
#include "play/GameController.h"

// Counting allocator: every allocation of the process goes through here.
// GCC takes malloc inside operator new for a mismatch with delete's free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    Bench::Allocations().fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
constexpr double kDt = 1.0 / 60.0;

const std::string& LevelText(int elements) {
    static std::map<int, std::string> cache;
    auto& t = cache[elements];
    if (t.empty()) t = LevelGen::Generate(Bench::Content(), elements);
    return t;
}

// The taps of the first level's winning replay, counted from the start press.
std::vector<long long> Taps() {
    std::string error;
    auto r = Replay::Load(Bench::Content() + "/Replays/Level1.json", &error);
    std::vector<long long> out;
    if (!r || r->presses.empty()) return out;
    long long start = r->presses.front().frame;
    for (std::size_t i = 1; i < r->presses.size(); ++i) out.push_back(r->presses[i].frame - start);
    return out;
}

// Frames of a run on a generated level, with the replay's taps; the run
// restarts (untimed) before the first copy's end or when it fails.
void BM_SimulationFrame(benchmark::State& state) {
    Bench::LoadedLevel level(LevelText(static_cast<int>(state.range(0))));
    World& w = *level.world;
    w.Step(kDt);
    GameController* gc = GameController::Instance.Get();
    if (!gc) {
        state.SkipWithError("no level controller");
        return;
    }
    const std::vector<long long> taps = Taps();
    constexpr long long kCycle = 2400;  // 40 s: inside the first copy
    long long frame = 0;
    std::size_t nextTap = 0;
    long long restarts = 0, allocs = 0, timedFrames = 0, warmAllocs = 0, warmFrames = 0, cycles = 0;
    gc->StartRun();
    for (auto _ : state) {
        if (frame >= kCycle || gc->m_state != GameController::State::Run) {
            state.PauseTiming();
            if (gc->m_state != GameController::State::Run) ++restarts;
            ++cycles;
            gc->Restart();
            w.Step(kDt);
            gc->StartRun();
            frame = 0;
            nextTap = 0;
            state.ResumeTiming();
        }
        bool tap = nextTap < taps.size() && taps[nextTap] == frame;
        if (tap) {
            ++nextTap;
            w.input().PressPointerNoPosition();
        }
        long long before = Bench::HeapAllocations();
        w.Step(kDt);
        long long made = Bench::HeapAllocations() - before;
        allocs += made;
        ++timedFrames;
        // Buffers grow to their size during the first run; later runs show
        // what a frame allocates once the level is warm.
        if (cycles > 0) {
            warmAllocs += made;
            ++warmFrames;
        }
        if (tap) w.input().ReleasePointer({});
        ++frame;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(timedFrames ? timedFrames : 1);
    state.counters["warm_allocs"] = double(warmAllocs);
    state.counters["warm_frames"] = double(warmFrames);
    state.counters["failed_runs"] = double(restarts);
    state.counters["objects"] = double(w.objects().size());
}

// Leaving the level: every object of the scene destroyed at the frame end.
// The load has just written every object: most of the 10k level's objects
// are still cached then and few of the 100k level's, so a warm start spares
// the small case the memory misses the big one pays. A level is left after
// it has been played, long after most of its objects were last touched, so
// BM_LeaveLevel starts both sizes from a cold cache; BM_LeaveLevelWarm keeps
// the warm start for reference.
void LeaveLevel(benchmark::State& state, bool cold) {
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Bench::LoadedLevel>(LevelText(static_cast<int>(state.range(0))));
        World& w = *level->world;
        w.Step(kDt);
        state.counters["objects"] = double(w.objects().size());
        if (cold) Bench::EvictCaches();
        state.ResumeTiming();
        w.DestroySceneObjects(w.scenes().activeSceneHandle());
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
}
void BM_LeaveLevel(benchmark::State& state) { LeaveLevel(state, true); }
void BM_LeaveLevelWarm(benchmark::State& state) { LeaveLevel(state, false); }

// N plain objects (a parent with two children each), destroyed in one frame.
// The set-up has just written every object: 10k roots' objects all fit in
// the last-level cache and 100k roots' do not, so a warm start spares the
// small case the memory misses the big one pays. A level is left long after
// most of its objects were last touched, so BM_DestroyObjects starts both
// from a cold cache; BM_DestroyObjectsWarm keeps the warm start for
// reference.
void DestroyObjects(benchmark::State& state, bool cold) {
    Bench::QuietLog quiet;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<World>();
        std::vector<GameObject*> roots;
        for (int i = 0; i < n; ++i) {
            GameObject& g = w->CreateObject("o");
            w->CreateObject("a", &g);
            w->CreateObject("b", &g);
            roots.push_back(&g);
        }
        if (cold) Bench::EvictCaches();
        state.ResumeTiming();
        for (GameObject* g : roots) w->Destroy(g);
        w->FlushDestroyed();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
void BM_DestroyObjects(benchmark::State& state) { DestroyObjects(state, true); }
void BM_DestroyObjectsWarm(benchmark::State& state) { DestroyObjects(state, false); }

// The machine's own figure for the destroy ratio: as many blocks of a
// GameObject's size as the destroy case makes, written once each per pass
// after the same cache overwrite. One pass is a single sweep across the
// last-level cache; three are the least a destruction's three reads of each
// object (mark, tree, freeing walk) can cost, with no work in them at all;
// two, what a destruction freeing as it goes would still read (the mark at
// Destroy, the rest at the frame's end).
void BM_MemorySweeps(benchmark::State& state) {
    struct alignas(64) Block {
        unsigned char bytes[sizeof(GameObject)];
    };
    const auto count = static_cast<std::size_t>(3 * state.range(0));
    const int passes = static_cast<int>(state.range(1));
    std::vector<Block> blocks(count);
    for (auto _ : state) {
        state.PauseTiming();
        for (Block& b : blocks) b.bytes[0] = 0;  // written last, like the set-up's objects
        Bench::EvictCaches();
        state.ResumeTiming();
        for (int p = 0; p < passes; ++p) {
            for (Block& b : blocks) ++b.bytes[0];
            benchmark::ClobberMemory();  // keeps the passes apart
        }
    }
    if (blocks.front().bytes[0] != passes) state.SkipWithError("a pass was lost");
}

class Listener {
public:
    void On(LocalMessageType, const std::any&) { ++calls; }
    int calls = 0;
};

// N handlers on one message, registered, then removed: in the same order (a
// level's objects are destroyed as they were made), in reverse, or shuffled.
enum class Removal { InOrder, Reversed, Shuffled };
void RegisterUnregisterHandlers(benchmark::State& state, Removal removal) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Listener> listeners(static_cast<std::size_t>(n));
    std::vector<Listener*> order;
    for (auto& l : listeners) order.push_back(&l);
    if (removal == Removal::Reversed) std::reverse(order.begin(), order.end());
    if (removal == Removal::Shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(7));
    auto& bus = EventSystemManager::Instance();
    for (auto _ : state) {
        for (auto& l : listeners) bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&l, &Listener::On));
        for (Listener* l : order) bus.UnRegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(l, &Listener::On));
    }
    if (bus.HandlerCount(LocalMessageType::CC_GAME_FAIL) != 0) state.SkipWithError("handlers left behind");
    bus.ResetForTesting();
    state.SetComplexityN(n);
}
void BM_RegisterUnregisterHandlers(benchmark::State& state) { RegisterUnregisterHandlers(state, Removal::InOrder); }
void BM_RegisterUnregisterHandlersReversed(benchmark::State& state) {
    RegisterUnregisterHandlers(state, Removal::Reversed);
}
void BM_RegisterUnregisterHandlersShuffled(benchmark::State& state) {
    RegisterUnregisterHandlers(state, Removal::Shuffled);
}
}  // namespace

BENCHMARK(BM_SimulationFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeaveLevel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LeaveLevelWarm)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DestroyObjects)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);
// Three million objects, for the reference beyond the cache: fewer rounds.
BENCHMARK(BM_DestroyObjects)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DestroyObjectsWarm)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MemorySweeps)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 2})
    ->Args({100000, 2})
    ->Args({10000, 3})
    ->Args({100000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_RegisterUnregisterHandlers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterUnregisterHandlersReversed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterUnregisterHandlersShuffled)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
