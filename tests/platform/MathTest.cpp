#include <gtest/gtest.h>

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
