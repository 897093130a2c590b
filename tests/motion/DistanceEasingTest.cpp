/*
 * Checks moves that are driven by a distance instead of time. A distance is first turned into a
 * progress from 0 to 1 inside the window, then bent by the ease curve, and last used to blend
 * between m_from and m_to, as a vector or as a rotation. Once climbs across the window and holds
 * its end value; PingPong goes there and back a set number of times and rests at the start value
 * outside. The tests look at Progress for the first step and at Run for the whole chain, and they
 * cover windows and counts that would otherwise divide by zero or overflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "motion/Easing.h"
#include "motion/EasingQuaternionByDistance.h"
#include "motion/EasingVector3ByDistance.h"

namespace {

// Changes only the window, the process and the count. The move keeps the default ends, z -10 to
// 10, so a progress of 0.5 is z 0.
EasingVector3ByDistanceData Window(float s, float e, EaseProcess process, int count = 1) {
    EasingVector3ByDistanceData d = EasingVector3ByDistanceData::DefaultValue();
    d.m_startDistance = s;
    d.m_endDistance = e;
    d.m_easeProcess = process;
    d.m_pingPongCount = count;
    return d;
}

void ExpectProgress(const BaseEasingByDistance& easing, const std::vector<std::pair<float, float>>& cases) {
    for (auto [c, p] : cases) EXPECT_FLOAT_EQ(easing.Progress(c), p) << "distance " << c;
}

}  // namespace

// The constructor leaves the count and the window at 0, while DefaultValue gives a usable move. A
// record built by hand needs its window set.
TEST(EasingVector3ByDistanceData, DefaultValueAndConstructor) {
    const auto d = EasingVector3ByDistanceData::DefaultValue();
    EXPECT_EQ(d.m_from, (Vec3{0, 0, -10}));
    EXPECT_EQ(d.m_to, (Vec3{0, 0, 10}));
    EXPECT_EQ(d.m_startDistance, -10);
    EXPECT_EQ(d.m_endDistance, 10);
    EXPECT_EQ(d.m_easeType, EaseType::Linear);
    EXPECT_EQ(d.m_easeProcess, EaseProcess::Once);
    EXPECT_EQ(d.m_pingPongCount, 1);
    const EasingVector3ByDistanceData blank;
    EXPECT_EQ(blank.m_pingPongCount, 0);
    EXPECT_EQ(blank.m_endDistance, 0);
}

TEST(EasingVector3ByDistanceData, ReflectsStoredFieldsInOrder) {
    const TypeDesc& t = EasingVector3ByDistanceData::Reflect();
    const std::vector<std::pair<const char*, Kind>> expected = {
        {"m_from", Kind::Vec3},          {"m_to", Kind::Vec3},       {"m_startDistance", Kind::Float},
        {"m_endDistance", Kind::Float},  {"m_easeType", Kind::Enum}, {"m_easeProcess", Kind::Enum},
        {"m_pingPongCount", Kind::Int32}};
    ASSERT_EQ(t.fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t.fields[i].name, expected[i].first);
        EXPECT_EQ(t.fields[i].type->kind, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(t.fields[5].type->EnumValue("PingPong"), 1);
    // The accessors reach the record's own members.
    auto d = EasingVector3ByDistanceData::DefaultValue();
    *static_cast<float*>(t.fields[3].address(&d)) = 42;
    // Field 3 is m_endDistance. The address is untyped, so the cast above must fit the kind
    // checked in the table.
    EXPECT_EQ(d.m_endDistance, 42);
}

TEST(EasingVector3ByDistance, OnceMovesAcrossTheWindowAndHolds) {
    EasingVector3ByDistance e(EasingVector3ByDistanceData::DefaultValue());
    const std::vector<std::pair<float, Vec3>> cases = {{-20, {0, 0, -10}}, {-10, {0, 0, -10}}, {0, {0, 0, 0}},
                                                       {5, {0, 0, 5}},     {10, {0, 0, 10}},   {50, {0, 0, 10}}};
    for (auto [c, v] : cases) {
        // At distance 5 the progress is (5 + 10) / 20 = 0.75, so z is -10 + 20 * 0.75 = 5. Outside
        // the window the nearer end is held.
        EXPECT_EQ(e.Run(c), v) << "distance " << c;
        // The distance is kept as it was passed in, not held to the window.
        EXPECT_EQ(e.currentDistance(), c);
    }
}

// A count of 2 cuts the window of 8 into 4 segments of 2. Distance 3 is 1.5 segments in; segment 1
// is odd and falls, so the progress is 1 - 0.5 = 0.5. Distance 6 is exactly 3 segments in and
// gives 1, the top of the second wave.
TEST(EasingVector3ByDistance, PingPongIsATriangleWave) {
    ExpectProgress(EasingVector3ByDistance(Window(0, 8, EaseProcess::PingPong, 2)),
                   {{0, 0}, {1, 0.5f}, {2, 1}, {3, 0.5f}, {4, 0}, {6, 1}, {8, 0}, {9, 0}, {-1, 0}, {0.5f, 0.25f}});
    ExpectProgress(EasingVector3ByDistance(Window(-10, 10, EaseProcess::PingPong, 1)),
                   {{-10, 0}, {-5, 0.5f}, {0, 1}, {5, 0.5f}, {10, 0}, {-11, 0}, {11, 0}});
    // Outside its window a ping-pong move rests at m_from.
    EasingVector3ByDistance e(Window(-10, 10, EaseProcess::PingPong, 1));
    EXPECT_EQ(e.Run(20), (Vec3{0, 0, -10}));
    EXPECT_EQ(e.Run(0), (Vec3{0, 0, 10}));
}

// Around every turn the wave stays next to its exact value: remainder and
// parity come from one division, so no distance jumps to the other end.
TEST(EasingVector3ByDistance, PingPongIsContinuousAtEverySegmentBoundary) {
    const struct {
        float start, end;
        int count;
    } windows[] = {{0, 8, 2}, {-10, 10, 3}, {0.1f, 7.3f, 5}, {1000, 1003.7f, 7}, {-3.3f, 40.9f, 11}};
    for (const auto& w : windows) {
        EasingVector3ByDistance e(Window(w.start, w.end, EaseProcess::PingPong, w.count));
        // The reference is worked out in double, so its own rounding is far below the allowed
        // 1e-3.
        const double segment = (static_cast<double>(w.end) - w.start) / (2.0 * w.count);
        // Visits only the turns inside the window. At its two ends the wave meets the resting
        // value instead.
        for (int k = 1; k < 2 * w.count; ++k) {
            float c = static_cast<float>(w.start + k * segment);
            // Goes 40 floats below the turn; the next loop then takes 80 steps up across it. These
            // are neighbouring floats, so a wrong parity for even one of them would show as an
            // error near 1.
            for (int i = 0; i < 40; ++i) c = std::nextafter(c, -INFINITY);
            for (int i = 0; i < 80; ++i, c = std::nextafter(c, INFINITY)) {
                const double t = (static_cast<double>(c) - w.start) / segment;
                const double n = std::floor(t);
                // Even segments rise from 0 to 1 and odd ones fall back, so both give the same
                // value where they meet.
                const double exact = std::fmod(n, 2.0) == 0 ? t - n : 1 - (t - n);
                ASSERT_NEAR(e.Progress(c), exact, 1e-3)
                    << "window " << w.start << ".." << w.end << " x" << w.count << " at distance " << c;
            }
        }
    }
}

TEST(EasingVector3ByDistance, NonPositiveCountBehavesAsOne) {
    for (int count : {0, -3}) {
        SCOPED_TRACE(count);
        const auto record = Window(-10, 10, EaseProcess::PingPong, count);
        EasingVector3ByDistance bad(record), one(Window(-10, 10, EaseProcess::PingPong, 1));
        EXPECT_EQ(record.m_pingPongCount, count);  // the caller's record is untouched
        // The corrected count is stored in the easing's own data, so later reads see 1 and the
        // segment length never divides by 0.
        EXPECT_EQ(bad.data().m_pingPongCount, 1);
        for (float c : {-10.0f, -7.0f, -2.5f, 0.0f, 3.0f, 10.0f}) EXPECT_EQ(bad.Progress(c), one.Progress(c));
    }
}

// With the end before the start no distance lies between them. Below 5 the progress is 0, and from
// 5 on it is already past the end, so it jumps to 1.
TEST(EasingVector3ByDistance, OnceWithReversedWindowStepsAtTheStart) {
    ExpectProgress(EasingVector3ByDistance(Window(5, -5, EaseProcess::Once)),
                   {{-10, 0}, {4.9f, 0}, {5, 1}, {6, 1}, {100, 1}});
}

TEST(EasingVector3ByDistance, ZeroLengthWindowStaysFinite) {
    for (EaseProcess p : {EaseProcess::Once, EaseProcess::PingPong}) {
        EasingVector3ByDistance e(Window(3, 3, p));
        for (float c : {2.0f, 3.0f, 4.0f}) {
            const Vec3 v = e.Run(c);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << "distance " << c;
        }
    }
    // A window of length 0 acts as a step for Once: 0 before it and 1 from it on. PingPong has no
    // segment to run through and stays at 0.
    ExpectProgress(EasingVector3ByDistance(Window(3, 3, EaseProcess::Once)), {{2, 0}, {3, 1}, {4, 1}});
    ExpectProgress(EasingVector3ByDistance(Window(3, 3, EaseProcess::PingPong)), {{2, 0}, {3, 0}, {4, 0}});
}

// A process outside the enum gives progress 0, so the move stays at m_from instead of using some
// other mode. Comparisons with NaN are false, so a NaN distance needs a defined result too, and
// that is 0.
TEST(EasingVector3ByDistance, UnknownProcessAndNotANumberRestAtFrom) {
    auto d = EasingVector3ByDistanceData::DefaultValue();
    d.m_easeProcess = static_cast<EaseProcess>(7);
    EasingVector3ByDistance e(d);
    EXPECT_EQ(e.Run(5), (Vec3{0, 0, -10}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(EasingVector3ByDistance(Window(0, 8, EaseProcess::Once)).Progress(nan), 0);
    EXPECT_EQ(EasingVector3ByDistance(Window(0, 8, EaseProcess::PingPong, 2)).Progress(nan), 0);
}

TEST(EasingVector3ByDistance, HugePingPongCountStaysInRange) {
    // Twice this count does not fit an int, and a segment is only about 2e-9 long, far finer than
    // floats near 8 can tell apart. So only the range from 0 to 1 is checked, not the value.
    EasingVector3ByDistance e(Window(0, 8, EaseProcess::PingPong, std::numeric_limits<int>::max()));
    for (float c : {0.0f, 1.0f, 4.0f, 7.99f, 8.0f}) {
        const float p = e.Progress(c);
        EXPECT_TRUE(p >= 0 && p <= 1) << "distance " << c << " progress " << p;
    }
}

// The bounds passed in decide only whether the distance is before, inside or after the window.
// Inside, the ratio comes from the easing's own 0 to 10: distance 2 gives 0.2, although the passed
// window is -5 to 4.
TEST(EasingVector3ByDistance, OnOnceTestsPassedBoundsButUsesOwnRatio) {
    EasingVector3ByDistance e(Window(0, 10, EaseProcess::Once));
    EXPECT_FLOAT_EQ(e.OnOnce(5, 0, 10), 0.5f);
    EXPECT_FLOAT_EQ(e.OnOnce(5, 6, 10), 0);               // before the passed window
    EXPECT_FLOAT_EQ(e.OnOnce(5, 0, 4), 1);                // after it
    EXPECT_FLOAT_EQ(e.OnOnce(2, -5, 4), 0.2f);            // inside: own ratio
    EXPECT_FLOAT_EQ(e.OnPingPong(2.5f, 0, 10, 5), 0.5f);  // own count: segment 5
    EXPECT_FLOAT_EQ(e.OnPingPong(12, 0, 10, 1), 0);
}

TEST(EasingVector3ByDistance, CurveIsAppliedToProgressAndClamped) {
    auto d = EasingVector3ByDistanceData::DefaultValue();
    d.m_easeType = EaseType::InQuadratic;
    // At distance 0 the progress is 0.5. Squared it is 0.25, which puts z at -10 + 20 * 0.25 = -5.
    EXPECT_EQ(EasingVector3ByDistance(d).Run(0), (Vec3{0, 0, -5}));
    d.m_easeType = EaseType::OutBackCubic;
    EXPECT_EQ(EasingVector3ByDistance(d).Run(0), (Vec3{0, 0, 10}));  // would be 15 unclamped
    d.m_easeType = EaseType::BackInCubic;
    // This curve ends at m_from, the lower limit of the clamp, just as the one before stops at
    // m_to.
    EXPECT_EQ(EasingVector3ByDistance(d).Run(0), (Vec3{0, 0, -10}));
}

TEST(EasingVector3ByDistance, IsPlayingTestsTheLastDistance) {
    EasingVector3ByDistance around(EasingVector3ByDistanceData::DefaultValue());
    // Before the first Run the current distance is 0, so a window around 0 counts as playing at
    // once, while one from 2 to 6 does not. Both ends of a window belong to it.
    EXPECT_TRUE(around.IsPlaying());  // the window holds 0
    EasingVector3ByDistance ahead(Window(2, 6, EaseProcess::PingPong));
    EXPECT_FALSE(ahead.IsPlaying());
    const std::vector<std::pair<float, bool>> cases = {{1.9f, false}, {2, true}, {4, true}, {6, true}, {6.1f, false}};
    for (auto [c, playing] : cases) {
        ahead.Run(c);
        EXPECT_EQ(ahead.IsPlaying(), playing) << "distance " << c;
    }
}

// The same record is read as Euler angles in degrees here, so m_to is a yaw of 90 and half the
// window gives 45.
TEST(EasingQuaternionByDistance, TurnsBetweenEulerTriples) {
    auto d = Window(0, 10, EaseProcess::Once);
    d.m_from = {0, 0, 0};
    d.m_to = {0, 90, 0};
    EasingQuaternionByDistance e(d);
    const std::vector<std::pair<float, float>> cases = {{-5, 0}, {0, 0}, {5, 45}, {10, 90}, {20, 90}};
    for (auto [c, yaw] : cases) {
        const Quat q = e.Run(c);
        EXPECT_NEAR(std::fabs(Quat::Dot(q, Quat::Euler(0, yaw, 0))), 1, 1e-5f) << "distance " << c;
        EXPECT_EQ(e.currentDistance(), c);
    }
    d.m_easeProcess = EaseProcess::PingPong;
    EasingQuaternionByDistance back(d);
    // With one ping-pong the window has two segments of 5, so the full turn is reached at 5 and
    // undone at 10.
    EXPECT_NEAR(std::fabs(Quat::Dot(back.Run(5), Quat::Euler(0, 90, 0))), 1, 1e-5f);
    EXPECT_NEAR(std::fabs(Quat::Dot(back.Run(10), Quat::Identity())), 1, 1e-5f);
}

// The blend runs between two rotations, not between the angles. A yaw of 360 is the same rotation
// as none, so halfway there is no turn, where blending the angles would give 180.
TEST(EasingQuaternionByDistance, WholeTurnsDoNotTurn) {
    auto d = Window(0, 10, EaseProcess::Once);
    d.m_from = {0, 0, 0};
    d.m_to = {0, 360, 0};
    EasingQuaternionByDistance e(d);
    for (float c : {0.0f, 2.5f, 5.0f, 10.0f})
        EXPECT_NEAR(std::fabs(Quat::Dot(e.Run(c), Quat::Identity())), 1, 1e-5f) << "distance " << c;
}
