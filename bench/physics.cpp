// One role-sized mover running along a level of N colliders laid along z,
// stepped with the z-grid and with the all-pairs search.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/physics/CollisionWorld.h"

namespace {
using Kind = CollisionWorld::Kind;

struct Level {
    CollisionWorld world;
    CollisionWorld::Handle mover;
    std::vector<std::pair<CollisionWorld::Handle, float>> moving;  // with its z
    float length = 0;
    float z = 0;

    // 90 % ground tiles (axis-aligned, one unit apart), 10 % turned obstacles
    // standing on them. Every `movingEvery`-th collider is added as Moving.
    Level(int n, int movingEvery = 0) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> angle(0, 360), lane(-1.5f, 1.5f);
        world.Reserve(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i < n; ++i) {
            Kind kind = movingEvery && i % movingEvery == 0 ? Kind::Moving : Kind::Static;
            OrientedBox box;
            if (i % 10 != 9) {
                box = {{0, -0.5f, float(i)}, Quat::Identity(), {1.5f, 0.5f, 0.5f}};
            } else {
                box = {
                    {lane(rng), 0.6f, float(i)}, Quat::Euler(angle(rng), angle(rng), angle(rng)), {0.3f, 0.3f, 0.3f}};
            }
            auto h = world.Add(box, kind, i % 10 == 9 ? 10 : 9, std::uint64_t(i));
            if (kind == Kind::Moving) moving.push_back({h, float(i)});
        }
        length = float(n);
        mover = world.Add(Box(), Kind::Mover, 12, 0);
        world.Step();  // the static grid is built here, as at level load
    }
    // The role's collider reaches a little below its feet, into the tiles.
    OrientedBox Box() const { return {{0, 0.49f, z}, Quat::Identity(), {0.25f, 0.5f, 0.25f}}; }
    void Advance() {
        z += 0.1f;  // 6 units/s at 60 steps/s
        if (z > length) z = 0;
        world.Update(mover, Box());
    }
};

void Run(benchmark::State& state, CollisionWorld::Search search, int movingEvery) {
    Level level(static_cast<int>(state.range(0)), movingEvery);
    std::size_t reports = 0;
    float t = 0;
    for (auto _ : state) {
        level.Advance();
        t += 0.016f;
        // Moving scenery slides sideways and back.
        for (const auto& [h, z] : level.moving) {
            level.world.Update(h, {{std::sin(t + z) * 2, -0.5f, z}, Quat::Identity(), {1.5f, 0.5f, 0.5f}});
        }
        const auto& r = level.world.Step(search);
        reports += r.size();
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["bytes_per_collider"] = double(level.world.MemoryBytes()) / double(state.range(0));
    state.counters["reports_per_step"] = double(reports) / double(state.iterations());
}

void BM_StepZGrid(benchmark::State& s) { Run(s, CollisionWorld::Search::ZGrid, 0); }
void BM_StepAllPairs(benchmark::State& s) { Run(s, CollisionWorld::Search::AllPairs, 0); }
// 1 % of the level moves and is updated every step.
void BM_StepZGridMovingScenery(benchmark::State& s) { Run(s, CollisionWorld::Search::ZGrid, 100); }
}  // namespace

BENCHMARK(BM_StepZGrid)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_StepAllPairs)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_StepZGridMovingScenery)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_MAIN();
