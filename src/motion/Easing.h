// Easing curves: fixed polynomials (degree five at most) of the normalised
// time u = t / d. Nothing is clamped in time; a zero duration is not checked
// and gives a non-finite result.
#pragma once

#include "motion/EaseType.h"
#include "platform/Math.h"

class Easing {
public:
    Easing() = delete;

    // (to - from) * f(t / d) + from, unclamped, so back and elastic curves
    // overshoot. A type outside the table gives the change (to - from).
    static float EasingFloat(float t, float from, float to, float d, EaseType easeType = EaseType::Linear);
    // Per component, unclamped like EasingFloat.
    static Vec2 EasingVector2(float t, Vec2 from, Vec2 to, float d, EaseType easeType = EaseType::Linear);
    // These blend by the curve value clamped to [0, 1]: they never overshoot.
    static Vec3 EasingVector3(float t, Vec3 from, Vec3 to, float d, EaseType easeType = EaseType::Linear);
    static Color EasingColor(float t, Color from, Color to, float d, EaseType easeType = EaseType::Linear);
    // Euler angles in degrees (z, then x, then y); the blend is between the two
    // rotations, so it takes the shorter way and whole turns vanish.
    static Quat EasingQuaternion(float t, Vec3 from, Vec3 to, float d, EaseType easeType = EaseType::Linear);
    // Normalised linear blend along the shorter arc.
    static Quat EasingQuaternion(float t, Quat from, Quat to, float d, EaseType easeType = EaseType::Linear);

    // Per-curve forms: change * f(time / duration) + begion.
    static float Linear(float time, float begion, float change, float duration);
    static float InOutCubic(float time, float begion, float change, float duration);
    static float InOutQuintic(float time, float begion, float change, float duration);
    static float InQuintic(float time, float begion, float change, float duration);
    static float InQuartic(float time, float begion, float change, float duration);
    static float InCubic(float time, float begion, float change, float duration);
    static float InQuadratic(float time, float begion, float change, float duration);
    static float OutQuintic(float time, float begion, float change, float duration);
    static float OutQuartic(float time, float begion, float change, float duration);
    static float OutCubic(float time, float begion, float change, float duration);
    static float OutInCubic(float time, float begion, float change, float duration);
    // Not selectable by EaseType: reachable only by calling it.
    static float OutInQuartic(float time, float begion, float change, float duration);
    static float BackInCubic(float time, float begion, float change, float duration);
    static float BackInQuartic(float time, float begion, float change, float duration);
    static float OutBackCubic(float time, float begion, float change, float duration);
    static float OutBackQuartic(float time, float begion, float change, float duration);
    static float OutElasticSmall(float time, float begion, float change, float duration);
    static float OutElasticBig(float time, float begion, float change, float duration);
    static float InElasticSmall(float time, float begion, float change, float duration);
    static float InElasticBig(float time, float begion, float change, float duration);
};
