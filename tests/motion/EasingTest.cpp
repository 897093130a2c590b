/*
 * Checks the easing curves against one table that gives each curve's stored number, function,
 * midpoint, extremes, mirror partner and reference polynomial. The EasingCurves tests loop over
 * the table and call the functions directly, and two EasingFloat tests reach the same rows through
 * their stored numbers. The remaining tests use hand-picked values on the float, vector, colour
 * and quaternion entry points. The two levels take different third arguments: a curve function
 * wants the change, while the entry points want the end value, so a range of -2 to 6 becomes a
 * change of 8.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "motion/Easing.h"

namespace {

using CurveFn = float (*)(float, float, float, float);

struct CurveCase {
    // Doubles as the lookup key for Find and as the expected enumerator name, so it must match the
    // EaseType spelling exactly.
    const char* name;
    int value;  // the stored number; -1 for the function-only curve
    CurveFn fn;
    float half;               // f(0.5)
    // Compared within 0.001, so three decimals are enough for extremes that are not round numbers.
    float low, high;          // extremes of f on 0 <= u <= 1
    // nullptr leaves the row out of the mirror test; a name that matches no row makes Find throw.
    const char* mirror;       // the curve with In(u) = 1 - Out(1 - u)
    // Working in double keeps the reference's own rounding far below the tolerance; only the final
    // result is narrowed to float.
    float (*poly)(double u);  // the tabled polynomial, in double
};

// Built on the first call and kept for the whole run, so references into the table, such as those
// Find returns, stay valid.
const std::vector<CurveCase>& Curves() {
    static const std::vector<CurveCase> c = {
        {"Linear", 0, &Easing::Linear, 0.5f, 0, 1, nullptr, [](double u) { return float(u); }},
        {"InOutCubic", 1, &Easing::InOutCubic, 0.5f, 0, 1, "InOutCubic",
         [](double u) { return float(3 * u * u - 2 * u * u * u); }},
        {"InOutQuintic", 2, &Easing::InOutQuintic, 0.5f, 0, 1, "InOutQuintic",
         [](double u) { return float(6 * std::pow(u, 5) - 15 * std::pow(u, 4) + 10 * std::pow(u, 3)); }},
        {"InQuintic", 3, &Easing::InQuintic, 0.03125f, 0, 1, "OutQuintic",
         [](double u) { return float(std::pow(u, 5)); }},
        {"InQuartic", 4, &Easing::InQuartic, 0.0625f, 0, 1, "OutQuartic",
         [](double u) { return float(std::pow(u, 4)); }},
        {"InCubic", 5, &Easing::InCubic, 0.125f, 0, 1, "OutCubic", [](double u) { return float(u * u * u); }},
        {"InQuadratic", 6, &Easing::InQuadratic, 0.25f, 0, 1, nullptr, [](double u) { return float(u * u); }},
        {"OutQuintic", 7, &Easing::OutQuintic, 0.96875f, 0, 1, "InQuintic",
         [](double u) {
             // The expansion of 1 - (1 - u)^5. At u = 0.5 it gives 0.03125 - 0.3125 + 1.25 - 2.5 +
             // 2.5 = 0.96875, the tabled half.
             return float(std::pow(u, 5) - 5 * std::pow(u, 4) + 10 * std::pow(u, 3) - 10 * u * u + 5 * u);
         }},
        {"OutQuartic", 8, &Easing::OutQuartic, 0.9375f, 0, 1, "InQuartic",
         [](double u) { return float(-std::pow(u, 4) + 4 * std::pow(u, 3) - 6 * u * u + 4 * u); }},
        {"OutCubic", 9, &Easing::OutCubic, 0.875f, 0, 1, "InCubic",
         [](double u) { return float(u * u * u - 3 * u * u + 3 * u); }},
        {"OutInCubic", 10, &Easing::OutInCubic, 0.5f, 0, 1, "OutInCubic",
         [](double u) { return float(4 * u * u * u - 6 * u * u + 3 * u); }},
        {"BackInCubic", 11, &Easing::BackInCubic, -0.25f, -0.25f, 1, "OutBackCubic",
         [](double u) { return float(4 * u * u * u - 3 * u * u); }},
        {"BackInQuartic", 12, &Easing::BackInQuartic, -0.375f, -0.393f, 1, "OutBackQuartic",
         [](double u) { return float(2 * std::pow(u, 4) + 2 * std::pow(u, 3) - 3 * u * u); }},
        {"OutBackCubic", 13, &Easing::OutBackCubic, 1.25f, 0, 1.25f, "BackInCubic",
         [](double u) { return float(4 * u * u * u - 9 * u * u + 6 * u); }},
        {"OutBackQuartic", 14, &Easing::OutBackQuartic, 1.375f, 0, 1.393f, "BackInQuartic",
         [](double u) { return float(-2 * std::pow(u, 4) + 10 * std::pow(u, 3) - 15 * u * u + 8 * u); }},
        {"OutElasticSmall", 15, &Easing::OutElasticSmall, 0.90625f, 0, 1.170f, "InElasticSmall",
         [](double u) {
             // The coefficients must add up to 1 for the curve to end on 1: 33 - 106 + 126 - 67 +
             // 15 = 1.
             return float(33 * std::pow(u, 5) - 106 * std::pow(u, 4) + 126 * std::pow(u, 3) - 67 * u * u + 15 * u);
         }},
        {"OutElasticBig", 16, &Easing::OutElasticBig, 0.8125f, 0, 1.355f, "InElasticBig",
         [](double u) {
             return float(56 * std::pow(u, 5) - 175 * std::pow(u, 4) + 200 * std::pow(u, 3) - 100 * u * u + 20 * u);
         }},
        {"InElasticSmall", 17, &Easing::InElasticSmall, 0.09375f, -0.170f, 1, "OutElasticSmall",
         [](double u) { return float(33 * std::pow(u, 5) - 59 * std::pow(u, 4) + 32 * std::pow(u, 3) - 5 * u * u); }},
        {"InElasticBig", 18, &Easing::InElasticBig, 0.1875f, -0.355f, 1, "OutElasticBig",
         [](double u) { return float(56 * std::pow(u, 5) - 105 * std::pow(u, 4) + 60 * std::pow(u, 3) - 10 * u * u); }},
        {"OutInQuartic", -1, &Easing::OutInQuartic, 0.5f, 0, 1, "OutInQuartic",
         [](double u) { return float(6 * u * u * u - 9 * u * u + 4 * u); }},
    };
    return c;
}

const CurveCase& Find(const std::string& name) {
    // The argument is a std::string, so the comparison below is by characters and not by pointer.
    for (const auto& c : Curves())
        if (name == c.name) return c;
    // Throwing lets Find return a plain reference and makes a misspelled mirror name fail the test
    // that looked it up.
    throw std::runtime_error("no curve " + name);
}

// With begin 0, change 1 and duration 1 the four-argument form reduces to f(u).
float F(const CurveCase& c, float u) { return c.fn(u, 0, 1, 1); }

}  // namespace

// Exact comparison is possible because 0, 1 and the tabled halves are binary fractions, for
// example 0.5^5 = 0.03125. A curve that only comes close to 1 at its end fails here.
TEST(EasingCurves, EndsAndMidpointAreExact) {
    for (const auto& c : Curves()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(F(c, 0), 0.0f);
        EXPECT_EQ(F(c, 1), 1.0f);
        EXPECT_EQ(F(c, 0.5f), c.half);
        // Per-curve form: change * f(time / duration) + begion.
        EXPECT_FLOAT_EQ(c.fn(2, 3, 10, 4), 10 * c.half + 3);
        EXPECT_FLOAT_EQ(c.fn(0, 3, 10, 4), 3);
        // At the full duration the result is 3 + 10 = 13, which shows that the third argument is a
        // change; read as an end value it would give 10.
        EXPECT_FLOAT_EQ(c.fn(4, 3, 10, 4), 13);
    }
}

TEST(EasingCurves, FollowTheirPolynomialsInsideAndOutsideTheDuration) {
    for (const auto& c : Curves()) {
        SCOPED_TRACE(c.name);
        // The samples at -0.5 and 1.5 lie outside the duration and would expose a clamp on time
        // inside a curve function.
        for (float u : {-0.5f, 0.1f, 0.3f, 0.7f, 0.9f, 1.5f}) EXPECT_NEAR(F(c, u), c.poly(u), 1e-4f) << "u " << u;
    }
}

TEST(EasingCurves, ExtremesOnTheUnitInterval) {
    for (const auto& c : Curves()) {
        SCOPED_TRACE(c.name);
        // Starting both at 0 adds no false extreme, because each curve passes through 0 at u = 0.
        float lo = 0, hi = 0;
        // Dividing an integer counter avoids the drift of a repeatedly added float step and lands
        // exactly on 0, 0.5 and 1. BackInCubic has its minimum at 0.5, where 4 * 0.125 - 3 * 0.25
        // = -0.25.
        for (int i = 0; i <= 10000; ++i) {
            float v = F(c, i / 10000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_NEAR(lo, c.low, 0.001f);
        EXPECT_NEAR(hi, c.high, 0.001f);
    }
}

TEST(EasingCurves, InCurvesMirrorTheirOutPartners) {
    for (const auto& c : Curves()) {
        if (!c.mirror) continue;
        SCOPED_TRACE(c.name);
        const CurveCase& m = Find(c.mirror);
        // For InCubic at 0.25 the left side is 0.015625; OutCubic at 0.75 is 0.984375, and 1 minus
        // that is the same number.
        for (float u : {0.1f, 0.25f, 0.4f, 0.6f, 0.8f}) EXPECT_NEAR(F(c, u), 1 - F(m, 1 - u), 1e-4f) << "u " << u;
    }
}

TEST(EasingFloat, DispatchesEveryStoredTypeToItsCurve) {
    for (const auto& c : Curves()) {
        // The function-only curve has no EaseType to dispatch on.
        if (c.value < 0) continue;
        SCOPED_TRACE(c.name);
        // Casting the raw number, instead of naming the enumerator, ties the test to the numbers
        // that stored data uses.
        const auto type = static_cast<EaseType>(c.value);
        // The last time is past the duration of 2, so dispatch must pass time through unclamped as
        // well.
        for (float t : {0.0f, 0.7f, 1.3f, 2.0f, 3.1f})
            EXPECT_FLOAT_EQ(Easing::EasingFloat(t, -2, 6, 2, type), c.fn(t, -2, 8, 2)) << "t " << t;
    }
}

TEST(EasingFloat, EnumNumbersAndNamesAreTheStoredOnes) {
    const TypeDesc& d = TypeOf<EaseType>();
    // The table has 19 rows with a stored number, 0 to 18. Together with the lookups below, the
    // count rules out an enumerator that has no row.
    ASSERT_EQ(d.enumerators.size(), 19u);
    for (const auto& c : Curves()) {
        if (c.value < 0) continue;
        ASSERT_NE(d.EnumName(c.value), nullptr) << c.name;
        EXPECT_STREQ(d.EnumName(c.value), c.name);
    }
}

TEST(EasingFloat, BackAndElasticOvershootIsNotClamped) {
    EXPECT_FLOAT_EQ(Easing::EasingFloat(0.5f, 0, 1, 1, EaseType::BackInCubic), -0.25f);
    EXPECT_FLOAT_EQ(Easing::EasingFloat(0.5f, 0, 10, 1, EaseType::OutBackCubic), 12.5f);
    // Vector2 follows the float form and keeps the overshoot, whereas Vector3 clamps it, as the
    // EasingBlends tests show.
    EXPECT_EQ(Easing::EasingVector2(0.5f, {0, 0}, {10, 10}, 1, EaseType::OutBackCubic), (Vec2{12.5f, 12.5f}));
}

TEST(EasingFloat, TimeIsNotClampedAndLinearIsTheDefault) {
    EXPECT_FLOAT_EQ(Easing::EasingFloat(2, 0, 1, 1, EaseType::Linear), 2);
    EXPECT_FLOAT_EQ(Easing::EasingFloat(-1, 0, 1, 1, EaseType::Linear), -1);
    // No type is passed, so the default applies: 4 + (8 - 4) * 1 / 4 = 5.
    EXPECT_FLOAT_EQ(Easing::EasingFloat(1, 4, 8, 4), 5);
    EXPECT_EQ(Easing::EasingVector3(1, {0, 0, 0}, {4, 8, 12}, 4), (Vec3{1, 2, 3}));
}

TEST(EasingFloat, UnknownTypeGivesTheChangeAndBlendsGiveTo) {
    // 19 is the first number past the last enumerator; the other two are below and far above the
    // range.
    for (int v : {19, -1, 1000}) {
        SCOPED_TRACE(v);
        const auto type = static_cast<EaseType>(v);
        // The start value is not added: the result is 5 - 3 = 2, whatever the time. Vector2 does
        // the same per component, giving 5 - 3 and 7 - 1.
        EXPECT_EQ(Easing::EasingFloat(0.3f, 3, 5, 1, type), 2.0f);
        EXPECT_EQ(Easing::EasingVector2(0.3f, {3, 1}, {5, 7}, 1, type), (Vec2{2, 6}));
        // From here on the result is the end value itself. That fits a blend fraction of 1, the
        // change of a 0 to 1 range.
        EXPECT_EQ(Easing::EasingVector3(0.3f, {3, 1, 0}, {5, 7, 9}, 1, type), (Vec3{5, 7, 9}));
        EXPECT_EQ(Easing::EasingColor(0.3f, Color::Black(), Color::Red(), 1, type), Color::Red());
        const Quat to = Quat::Euler(0, 90, 0);
        const Quat q = Easing::EasingQuaternion(0.3f, Quat::Identity(), to, 1, type);
        EXPECT_NEAR(Quat::Dot(q, to), 1, 1e-6f);
    }
}

TEST(EasingFloat, ZeroDurationIsNotFinite) {
    // 0.5 / 0 is infinite and 0 / 0 below is NaN; isfinite is false for both, so neither has to be
    // named.
    EXPECT_FALSE(std::isfinite(Easing::EasingFloat(0.5f, 0, 1, 0, EaseType::Linear)));
    EXPECT_FALSE(std::isfinite(Easing::EasingFloat(0, 0, 1, 0, EaseType::InCubic)));
}

TEST(EasingBlends, Vector3AndColorClampTheCurveValue) {
    // The curve gives -0.25 here and 1.25 on the next line. Clamped to 0 and 1, they leave the
    // vector on its start and on its end.
    EXPECT_EQ(Easing::EasingVector3(0.5f, {0, 0, 0}, {1, 1, 1}, 1, EaseType::BackInCubic), (Vec3{0, 0, 0}));
    EXPECT_EQ(Easing::EasingVector3(0.5f, {0, 0, 0}, {10, 10, 10}, 1, EaseType::OutBackCubic), (Vec3{10, 10, 10}));
    EXPECT_EQ(Easing::EasingVector3(2, {0, 0, 0}, {1, 2, 3}, 1, EaseType::Linear), (Vec3{1, 2, 3}));
    EXPECT_EQ(Easing::EasingVector3(0.5f, {2, 0, -4}, {4, 8, 4}, 1, EaseType::InOutCubic), (Vec3{3, 4, 0}));
    const Color c = Easing::EasingColor(0.5f, {0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, 1, EaseType::InQuadratic);
    // InQuadratic at 0.5 is 0.25, and each channel, alpha included, is that fraction of its end
    // value.
    EXPECT_EQ(c, (Color{0.25f, 0.125f, 0.0625f, 0.25f}));
    EXPECT_EQ(Easing::EasingColor(0.5f, Color::Black(), Color::White(), 1, EaseType::BackInCubic), Color::Black());
}

TEST(EasingBlends, QuaternionBlendsRotationsTheShortWay) {
    // Whole turns vanish: no turn at all at any time.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const Quat q = Easing::EasingQuaternion(t, Vec3{0, 0, 0}, Vec3{0, 360, 0}, 1);
        // A quaternion and its negation are the same rotation, so a dot product of -1 counts as a
        // match too.
        EXPECT_NEAR(std::fabs(Quat::Dot(q, Quat::Identity())), 1, 1e-5f) << "t " << t;
    }
    // 0 to 270 degrees is performed as -90: halfway is -45.
    const Quat half = Easing::EasingQuaternion(0.5f, Vec3{0, 0, 0}, Vec3{0, 270, 0}, 1);
    // Blending the angles as plain numbers would give 135 degrees at halfway, the long way round.
    EXPECT_NEAR(std::fabs(Quat::Dot(half, Quat::Euler(0, -45, 0))), 1, 1e-5f);
    // The euler form is the rotation form over the converted angles.
    const Vec3 a{10, 20, 30}, b{-40, 100, 5};
    const Quat e = Easing::EasingQuaternion(0.3f, a, b, 1, EaseType::OutCubic);
    const Quat r = Easing::EasingQuaternion(0.3f, Quat::Euler(a), Quat::Euler(b), 1, EaseType::OutCubic);
    EXPECT_EQ(e, r);
    // A unit quaternion has a dot product of 1 with itself, so this checks that the blend stays
    // normalised.
    EXPECT_NEAR(Quat::Dot(e, e), 1, 1e-5f);
    // The clamp holds here too: an overshooting curve ends on `to`.
    const Quat over =
        Easing::EasingQuaternion(0.5f, Quat::Identity(), Quat::Euler(0, 90, 0), 1, EaseType::OutBackCubic);
    EXPECT_NEAR(std::fabs(Quat::Dot(over, Quat::Euler(0, 90, 0))), 1, 1e-6f);
}
