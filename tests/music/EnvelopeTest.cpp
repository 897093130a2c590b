#include <gtest/gtest.h>

#include <vector>

#include "musicsynth/DecayCurve.h"
#include "musicsynth/Envelope.h"

using musicsynth::DecayCurve;
using musicsynth::Envelope;
using musicsynth::Recipe;

namespace {
// A sample rate of 1000 makes one sample one millisecond.
constexpr int kRate = 1000;

std::vector<double> Levels(const Recipe::Envelope& shape, double gate, std::size_t count) {
    Envelope e(shape, gate, kRate);
    std::vector<double> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(e.Next());
    return out;
}
}  // namespace

TEST(Envelope, FollowsAttackDecaySustainRelease) {
    const Recipe::Envelope adsr{0.1, 0.2, 0.5, 0.3};  // seconds, seconds, level, seconds
    const std::vector<double> v = Levels(adsr, 1.0, 1400);
    const struct {
        std::size_t ms;
        double level;
    } cases[] = {
        {0, 0.0},                                           // attack starts from silence...
        {50, 0.5},                                          // ...rising straight...
        {100, 1.0},                                         // ...to the top
        {100 + 50, 0.5 + 0.5 * DecayCurve::At(0.05, 0.2)},  // decay falls on its curve...
        {300, 0.5},                                         // ...to the sustain level, right on time
        {999, 0.5},                                         // held while the gate is open
        {1000, 0.5},                                        // the release starts from there
        {1000 + 100, 0.5 * DecayCurve::At(0.1, 0.3)},
        {1300, 0.0},  // and ends in silence
        {1399, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(v[c.ms], c.level, 1e-9) << "at " << c.ms << " ms";
}

TEST(Envelope, AGateClosingEarlyReleasesFromWhereTheLevelGot) {
    // Closed halfway up the attack: the release starts at 0.5, not at the top.
    const std::vector<double> v = Levels({0.1, 0.2, 0.5, 0.1}, 0.05, 200);
    EXPECT_NEAR(v[49], 0.49, 1e-9);
    EXPECT_NEAR(v[50], 0.49, 1e-9);
    EXPECT_NEAR(v[50 + 40], 0.49 * DecayCurve::At(0.04, 0.1), 1e-9);
    EXPECT_EQ(v[150], 0.0);
}

TEST(Envelope, IsDoneOnlyOnceItHasFallenSilent) {
    const struct {
        const char* what;
        Recipe::Envelope shape;
        double gate;
        std::size_t doneAfter;  // samples
    } cases[] = {
        {"held note: gate then release", {0.01, 0.1, 0.8, 0.2}, 0.5, 700},
        {"drum: no sustain, done when the decay ends", {0, 0.3, 0, 1.0}, 2.0, 300},
        {"no attack, no decay, no release", {0, 0, 1, 0}, 0.1, 101},
    };
    for (const auto& c : cases) {
        Envelope e(c.shape, c.gate, kRate);
        std::size_t n = 0;
        while (!e.Done() && n < 100000) {
            e.Next();
            ++n;
        }
        EXPECT_EQ(n, c.doneAfter) << c.what;
    }
}

TEST(DecayCurve, FallsFromOneToExactlyZeroOnTime) {
    DecayCurve c(0.01, kRate);  // 10 samples
    std::vector<double> v;
    while (!c.Done()) v.push_back(c.Next());
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v.front(), 1.0);
    for (std::size_t i = 1; i < v.size(); ++i) {
        EXPECT_LT(v[i], v[i - 1]);
        EXPECT_NEAR(v[i], DecayCurve::At(static_cast<double>(i) / kRate, 0.01), 1e-12);
    }
    EXPECT_EQ(c.Next(), 0.0);
    EXPECT_EQ(DecayCurve::At(0.01, 0.01), 0.0);
    EXPECT_NEAR(DecayCurve::At(0.005, 0.01), (std::exp(-DecayCurve::kRate / 2) - 0.001) / 0.999, 1e-12);
}
