// The stored description of a path the role is carried along (path-to-move and
// paw triggers). Absent and empty arrays are told apart: a decoded record
// starts from the constructor, with both arrays absent.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Math.h"
#include "platform/Reflection.h"

struct PathToMoveData {
    // Control polygon in the owning trigger's local space: 3k + 1 points for
    // k cubic segments (anchor, control, control, anchor, ...).
    std::optional<std::vector<Vec3>> positions;
    // Sampled path in world space, cached when the trigger is saved.
    std::optional<std::vector<Vec3>> bezierPositions;
    std::int32_t smooth = 20;  // samples per cubic segment
    bool isLookAt = false;     // the role turns to face its direction of travel

    // A one-segment hump over one unit of forward travel, peaking at 0.75.
    static PathToMoveData DefaultValue();
    static const TypeDesc& Reflect();
};
