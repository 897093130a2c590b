// The solver's two ways of getting back to a state N steps into a run,
// side by side on a shipped level: re-simulating from the level's start,
// and a forked snapshot of a process already there (what the solver does).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "leveltools/LevelSim.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {
std::string Content() {
    std::ifstream marker(fs::read_symlink("/proc/self/exe").parent_path() / "content-root.txt");
    std::string line;
    std::getline(marker, line);
    return line;
}

std::unique_ptr<LevelSim> StartLevel3() {
    Resources::SetContentRoot(Content());
    std::string why;
    return LevelSim::Start(Content() + "/Scenes/Level3.json", &why);
}

void BM_ResimulateFromStart(benchmark::State& state) {
    const long long steps = state.range(0);
    for (auto _ : state) {
        auto sim = StartLevel3();
        if (!sim) {
            state.SkipWithError("Level3 does not start");
            return;
        }
        while (sim->frame() < steps && sim->outcome() == LevelSim::Outcome::Running) sim->Step(false);
        benchmark::DoNotOptimize(sim->roleZ());
    }
}
// Untapped, the run falls into Level3's first gap near step 156: both depths
// lie before it. Re-simulating to step N costs the scene build plus N steps.
BENCHMARK(BM_ResimulateFromStart)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_ForkedSnapshot(benchmark::State& state) {
    auto sim = StartLevel3();
    if (!sim) {
        state.SkipWithError("Level3 does not start");
        return;
    }
    while (sim->frame() < state.range(0) && sim->outcome() == LevelSim::Outcome::Running) sim->Step(false);
    for (auto _ : state) {
        pid_t pid = ::fork();
        if (pid == 0) {
            sim->Step(false);  // the child goes on from exactly here
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_ForkedSnapshot)->Arg(30)->Arg(150)->Unit(benchmark::kMillisecond);

// One step of play, for turning the two above into steps.
void BM_Step(benchmark::State& state) {
    auto sim = StartLevel3();
    if (!sim) {
        state.SkipWithError("Level3 does not start");
        return;
    }
    for (auto _ : state) {
        if (sim->outcome() != LevelSim::Outcome::Running || sim->frame() > 100) {
            state.PauseTiming();
            sim = StartLevel3();
            state.ResumeTiming();
        }
        sim->Step(false);
    }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
