// A clip of keyframed curves on an object and its descendants, stored in scene
// and template files.
#pragma once

#include <string>
#include <vector>

#include "platform/Reflection.h"

class GameObject;

HB_ENUM(AnimProperty, (LocalPosition, 0), (LocalEulerAngles, 1), (LocalScale, 2), (Active, 3))

HB_ENUM(WrapMode, (Once, 0), (Loop, 1), (ClampForever, 2), (PingPong, 3))

struct AnimKey {
    float time = 0;
    Vec3 value;  // for Active: x > 0.5 is active
    static const TypeDesc& Reflect();
};

struct AnimCurve {
    std::string path;  // child path from the animated object; empty for itself
    AnimProperty property = AnimProperty::LocalPosition;
    std::vector<AnimKey> keys;  // by ascending time; linear between keys
    static const TypeDesc& Reflect();
};

struct AnimationClip {
    std::string name;
    float length = 1;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimCurve> curves;
    static const TypeDesc& Reflect();

    // Clip time after wrapping; `finished` is set when a Once clip has ended.
    float WrapTime(float t, bool* finished) const;
    // Applies the pose at clip time `t` to `root`'s tree.
    void Apply(GameObject& root, float t) const;
};
