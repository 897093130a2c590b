// How far the role has run past a trigger: the player controller's world z
// minus the trigger's (negative before it, 0 level with it). The distance
// triggers drive their targets from this.
#pragma once

#include <optional>

class GameObject;

class RunDistance {
public:
    RunDistance() = delete;
    // Empty when no level is running to measure from; callers then keep the
    // distance they measured last.
    static std::optional<float> Measure(const GameObject& trigger);
};
