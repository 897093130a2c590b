// The smoothed path the role follows in height during a path move.
#pragma once

#include <vector>

#include "platform/Math.h"

struct RolePathToMoveData {
    std::vector<Vec3> bezierPositions;  // world coordinates
    bool isLookAt = false;              // face along the path
};
