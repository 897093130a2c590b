/*
 * Evaluates easing polynomials and uses them to blend numbers, vectors, colours and rotations. The
 * curves are written once as functions of normalised time and reached in two ways: through a
 * switch on the stored type, or through per-curve forms bound at compile time. The number and Vec2
 * forms use the raw curve value, while Vec3, colour and rotation forms clamp it first. A new
 * selectable curve needs its polynomial, an enum value and a case in the switch.
 */
#include "motion/Easing.h"

namespace {

// Curve values f(u) with f(0) = 0 and f(1) = 1, from u, u^2 and u^3 only.
float FLinear(float u) { return u; }
// Slope is zero at both ends; u = 0.25 gives 0.15625 and u = 0.5 gives 0.5.
float FInOutCubic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 3 * u2 - 2 * u3;
}
// Slope and second derivative are both zero at the ends, so it starts more gently than the cubic:
// u = 0.25 gives about 0.104.
float FInOutQuintic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 6 * u3 * u2 - 15 * u2 * u2 + 10 * u3;
}
float FInQuintic(float u) {
    float u2 = u * u;
    return u2 * u2 * u;
}
float FInQuartic(float u) {
    float u2 = u * u;
    return u2 * u2;
}
float FInCubic(float u) { return u * u * u; }
float FInQuadratic(float u) { return u * u; }
// Expanded form of 1 - (1 - u)^5, the mirror of FInQuintic: u = 0.5 gives 0.96875 against 0.03125.
float FOutQuintic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return u3 * u2 - 5 * u2 * u2 + 10 * u3 - 10 * u2 + 5 * u;
}
// Expanded 1 - (1 - u)^4; u = 0.5 gives 0.9375.
float FOutQuartic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return -u2 * u2 + 4 * u3 - 6 * u2 + 4 * u;
}
// Expanded 1 - (1 - u)^3; u = 0.5 gives 0.875.
float FOutCubic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return u3 - 3 * u2 + 3 * u;
}
// Equals 0.5 + 4 * (u - 0.5)^3: steep at both ends, with slope 3, and flat at the middle.
float FOutInCubic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 4 * u3 - 6 * u2 + 3 * u;
}
// The highest power is u^3. It is not monotonic: it rises to 5/9 at u = 1/3, falls back to 4/9 at
// u = 2/3, then climbs to 1.
float FOutInQuartic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 6 * u3 - 9 * u2 + 4 * u;
}
// Goes negative first, down to -0.25 at u = 0.5, and crosses zero again at u = 0.75.
float FBackInCubic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 4 * u3 - 3 * u2;
}
// Dips deeper than the cubic, to about -0.39 near u = 0.57.
float FBackInQuartic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 2 * u2 * u2 + 2 * u3 - 3 * u2;
}
// Mirror of FBackInCubic, 1 - f(1 - u): peaks at 1.25 at u = 0.5 and settles back to 1.
float FOutBackCubic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 4 * u3 - 9 * u2 + 6 * u;
}
// Mirror of FBackInQuartic; u = 0.5 gives 1.375.
float FOutBackQuartic(float u) {
    float u2 = u * u, u3 = u2 * u;
    return -2 * u2 * u2 + 10 * u3 - 15 * u2 + 8 * u;
}
// Swings around 1 before settling: about 1.17 at u = 0.2, then 0.906 at u = 0.5. The coefficients
// sum to 1, which keeps f(1) = 1; changing one alone breaks the end value.
float FOutElasticSmall(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 33 * u3 * u2 - 106 * u2 * u2 + 126 * u3 - 67 * u2 + 15 * u;
}
// Same shape with wider swings: about 1.34 at u = 0.2 and 0.8125 at u = 0.5.
float FOutElasticBig(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 56 * u3 * u2 - 175 * u2 * u2 + 200 * u3 - 100 * u2 + 20 * u;
}
float FInElasticSmall(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 33 * u3 * u2 - 59 * u2 * u2 + 32 * u3 - 5 * u2;
}
// Mirror of FOutElasticBig; u = 0.8 gives about -0.34.
float FInElasticBig(float u) {
    float u2 = u * u, u3 = u2 * u;
    return 56 * u3 * u2 - 105 * u2 * u2 + 60 * u3 - 10 * u2;
}

// The curve is a template argument, so each public form picks its polynomial without a switch.
template <float (*F)(float)>
float Apply(float time, float begion, float change, float duration) {
    return change * F(time / duration) + begion;
}

// The eased factor for the blending forms, kept within [0, 1].
float ClampedFactor(float t, float d, EaseType easeType) {
    // Easing from 0 to 1 yields the bare curve value. Below zero it is held at 0, so BackInCubic
    // stays on the start value until u = 0.75. An unknown type yields 1 - 0 = 1, so those blends
    // land on their end value.
    return mathf::Clamp01(Easing::EasingFloat(t, 0, 1, d, easeType));
}

}  // namespace

float Easing::EasingFloat(float t, float from, float to, float d, EaseType easeType) {
    // Time past the duration extrapolates: t = 2d on InQuadratic gives f = 4.
    const float u = t / d;
    float f;
    switch (easeType) {
        case EaseType::Linear:
            f = FLinear(u);
            break;
        case EaseType::InOutCubic:
            f = FInOutCubic(u);
            break;
        case EaseType::InOutQuintic:
            f = FInOutQuintic(u);
            break;
        case EaseType::InQuintic:
            f = FInQuintic(u);
            break;
        case EaseType::InQuartic:
            f = FInQuartic(u);
            break;
        case EaseType::InCubic:
            f = FInCubic(u);
            break;
        case EaseType::InQuadratic:
            f = FInQuadratic(u);
            break;
        case EaseType::OutQuintic:
            f = FOutQuintic(u);
            break;
        case EaseType::OutQuartic:
            f = FOutQuartic(u);
            break;
        case EaseType::OutCubic:
            f = FOutCubic(u);
            break;
        case EaseType::OutInCubic:
            f = FOutInCubic(u);
            break;
        case EaseType::BackInCubic:
            f = FBackInCubic(u);
            break;
        case EaseType::BackInQuartic:
            f = FBackInQuartic(u);
            break;
        case EaseType::OutBackCubic:
            f = FOutBackCubic(u);
            break;
        case EaseType::OutBackQuartic:
            f = FOutBackQuartic(u);
            break;
        case EaseType::OutElasticSmall:
            f = FOutElasticSmall(u);
            break;
        case EaseType::OutElasticBig:
            f = FOutElasticBig(u);
            break;
        case EaseType::InElasticSmall:
            f = FInElasticSmall(u);
            break;
        case EaseType::InElasticBig:
            f = FInElasticBig(u);
            break;
        default:
            // From 2 to 5 this returns 3, a difference and not a point between the two.
            return to - from;  // stored data may hold any number
    }
    // From 10 to 20 with t = 1, d = 2 and InQuadratic, f is 0.25 and the result 12.5.
    return (to - from) * f + from;
}

Vec2 Easing::EasingVector2(float t, Vec2 from, Vec2 to, float d, EaseType easeType) {
    return {EasingFloat(t, from.x, to.x, d, easeType), EasingFloat(t, from.y, to.y, d, easeType)};
}

Vec3 Easing::EasingVector3(float t, Vec3 from, Vec3 to, float d, EaseType easeType) {
    return Vec3::LerpUnclamped(from, to, ClampedFactor(t, d, easeType));
}

// Alpha is eased with the same factor as the colour channels.
Color Easing::EasingColor(float t, Color from, Color to, float d, EaseType easeType) {
    const float k = ClampedFactor(t, d, easeType);
    return {mathf::LerpUnclamped(from.r, to.r, k), mathf::LerpUnclamped(from.g, to.g, k),
            mathf::LerpUnclamped(from.b, to.b, k), mathf::LerpUnclamped(from.a, to.a, k)};
}

Quat Easing::EasingQuaternion(float t, Vec3 from, Vec3 to, float d, EaseType easeType) {
    return EasingQuaternion(t, Quat::Euler(from), Quat::Euler(to), d, easeType);
}

Quat Easing::EasingQuaternion(float t, Quat from, Quat to, float d, EaseType easeType) {
    return Quat::Nlerp(from, to, ClampedFactor(t, d, easeType));
}

// The third argument is the change, not the end value: Linear(1, 10, 4, 2) gives 12.
float Easing::Linear(float t, float b, float c, float d) { return Apply<FLinear>(t, b, c, d); }
float Easing::InOutCubic(float t, float b, float c, float d) { return Apply<FInOutCubic>(t, b, c, d); }
float Easing::InOutQuintic(float t, float b, float c, float d) { return Apply<FInOutQuintic>(t, b, c, d); }
float Easing::InQuintic(float t, float b, float c, float d) { return Apply<FInQuintic>(t, b, c, d); }
float Easing::InQuartic(float t, float b, float c, float d) { return Apply<FInQuartic>(t, b, c, d); }
float Easing::InCubic(float t, float b, float c, float d) { return Apply<FInCubic>(t, b, c, d); }
float Easing::InQuadratic(float t, float b, float c, float d) { return Apply<FInQuadratic>(t, b, c, d); }
float Easing::OutQuintic(float t, float b, float c, float d) { return Apply<FOutQuintic>(t, b, c, d); }
float Easing::OutQuartic(float t, float b, float c, float d) { return Apply<FOutQuartic>(t, b, c, d); }
float Easing::OutCubic(float t, float b, float c, float d) { return Apply<FOutCubic>(t, b, c, d); }
float Easing::OutInCubic(float t, float b, float c, float d) { return Apply<FOutInCubic>(t, b, c, d); }
float Easing::OutInQuartic(float t, float b, float c, float d) { return Apply<FOutInQuartic>(t, b, c, d); }
float Easing::BackInCubic(float t, float b, float c, float d) { return Apply<FBackInCubic>(t, b, c, d); }
float Easing::BackInQuartic(float t, float b, float c, float d) { return Apply<FBackInQuartic>(t, b, c, d); }
float Easing::OutBackCubic(float t, float b, float c, float d) { return Apply<FOutBackCubic>(t, b, c, d); }
float Easing::OutBackQuartic(float t, float b, float c, float d) { return Apply<FOutBackQuartic>(t, b, c, d); }
float Easing::OutElasticSmall(float t, float b, float c, float d) { return Apply<FOutElasticSmall>(t, b, c, d); }
float Easing::OutElasticBig(float t, float b, float c, float d) { return Apply<FOutElasticBig>(t, b, c, d); }
float Easing::InElasticSmall(float t, float b, float c, float d) { return Apply<FInElasticSmall>(t, b, c, d); }
float Easing::InElasticBig(float t, float b, float c, float d) { return Apply<FInElasticBig>(t, b, c, d); }
