// The synthesiser's only source of randomness (noise, unison phases). A fixed
// algorithm rather than the standard library's engines and distributions, so
// that a recipe's seed gives the same bytes wherever it is rendered.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace musicsynth {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    // splitmix64
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // [-1, 1)
    float Bipolar() { return static_cast<float>(2.0 * Uniform() - 1.0); }

    // One seed from several numbers, so that each note of each track draws
    // from its own stream whatever order they are rendered in.
    static std::uint64_t Combine(std::initializer_list<std::uint64_t> parts) {
        Rng r(0);
        for (std::uint64_t p : parts) r = Rng(r.Next() ^ p);
        return r.Next();
    }

private:
    std::uint64_t m_state;
};

}  // namespace musicsynth
