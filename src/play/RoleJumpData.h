// The arc of the role's current jump. A new record is made for every jump.
#pragma once

#include "platform/Math.h"

struct RoleJumpData {
    Vec3 startPos;                // world position where the jump began
    float height = 0;             // apex above startPos.y
    float distance = 0;           // length along dir
    Vec3 dir{0, 0, 1};            // direction of travel
    bool isPassiveSkill = false;  // true when a trigger started it, false for a tap
};
