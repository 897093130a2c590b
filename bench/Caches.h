// Reads through twice the largest cache, so that what a set-up touched last
// is no longer cached when the timed part starts (and nothing dirty is left
// for the timed part to write back), whatever the set-up was.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Bench {

inline void EvictCaches() {
    static const std::vector<char> junk = [] {
        std::size_t largest = 0;
        for (const auto& c : benchmark::CPUInfo::Get().caches)
            largest = std::max(largest, static_cast<std::size_t>(c.size));
        return std::vector<char>(std::max<std::size_t>(64u << 20, 2 * largest), 1);
    }();
    long sum = 0;
    for (std::size_t i = 0; i < junk.size(); i += 64) sum += junk[i];
    benchmark::DoNotOptimize(sum);
}

}  // namespace Bench
