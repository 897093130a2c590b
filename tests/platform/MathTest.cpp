#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/Math.h"

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerAppliesZThenXThenY) {
    // z first: +x turns to +y; x next: +y turns to +z; y last: +z turns to +x.
    Quat q = Quat::Euler(90, 90, 90);
    ExpectNear(q * Vec3{1, 0, 0}, Vec3{1, 0, 0} /* z->+y, x->+z, y->+x */);
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3{1, 0, 0});
    ExpectNear(Quat::Euler(-90, 0, 0) * Vec3::Forward(), Vec3{0, 1, 0});
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {6, 3.5f, 355}, {80, 270, 45}, {0, 0, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_GT(std::fabs(Quat::Dot(q, back)), 0.9999f) << ToString(e);
    }
}

TEST(Math, NormaliseBelowEpsilonIsZero) {
    EXPECT_EQ(Vec3(0.000001f, 0, 0).Normalized(), Vec3::Zero());
    ExpectNear(Vec3(0, 3, 4).Normalized(), Vec3{0, 0.6f, 0.8f});
}

TEST(Math, MatrixInverseAndLookRotation) {
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 40, 70), {2, 3, 4});
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({5, -6, 7})), {5, -6, 7});
    ExpectNear(Quat::LookRotation({1, 0, 1}) * Vec3::Forward(), Vec3{1, 0, 1}.Normalized());
    ExpectNear(Quat::LookRotation({0, 1, 0}) * Vec3::Forward(), Vec3{0, 1, 0});
}

// TRS builds its rotation without the full turn of each basis vector; every
// entry must round as the full turn does (signs of zero aside), or stored
// transforms and recorded runs would drift from what they were made with.
TEST(Math, TRSMatchesTurningEachBasisVector) {
    auto reference = [](Vec3 t, Quat q, Vec3 s) {
        Vec3 cx = q * Vec3{1, 0, 0} * s.x, cy = q * Vec3{0, 1, 0} * s.y, cz = q * Vec3{0, 0, 1} * s.z;
        Mat4 r;
        r.m = {cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, t.x, t.y, t.z, 1};
        return r;
    };
    auto same = [](float a, float b) { return (a == 0 && b == 0) || (std::isnan(a) && std::isnan(b)) || a == b; };
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 4 - 2;
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Quat> quats = {Quat::Identity(), Quat::Euler(90, 0, 0), Quat::Euler(0, 180, 0), Quat{0, 0, 0, 0},
                               Quat{-0.0f, 0, -0.0f, 1}, Quat{nan, 0, 0, 1}, Quat{0, inf, 0, 1}, Quat{0, 0, -inf, 0},
                               // products that overflow, others near that, subnormal ones
                               Quat{2e38f, 1e-38f, 0, 1}, Quat{1e19f, 3, 0, 0}, Quat{9e17f, 1e-20f, 2, 1},
                               Quat{1e-40f, 3e-39f, 1, 0}};
    for (int i = 0; i < 20000; ++i) {
        Quat q{next(), next(), next(), next()};
        if (i % 5 == 1) q.y = 0;  // exact zeros, as in a turn about one axis
        if (i % 5 == 2) q.x = q.z = 0;
        quats.push_back(i % 2 ? q.Normalized() : q);
    }
    for (const Quat& q : quats) {
        Vec3 t{next() * 100, next(), next() * 1000}, s{next(), 0.3f, next() * 5};
        Mat4 got = Mat4::TRS(t, q, s), want = reference(t, q, s);
        for (int k = 0; k < 16; ++k) {
            ASSERT_TRUE(same(got.m[k], want.m[k])) << "entry " << k << " of q = " << q.x << ", " << q.y << ", " << q.z
                                                   << ", " << q.w << ": " << got.m[k] << " against " << want.m[k];
        }
    }
}
