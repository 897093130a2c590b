// The jump a jump trigger is authored with.
#pragma once

#include "platform/Reflection.h"

struct JumpData {
    float height = 0;
    float distance = 0;
    static const TypeDesc& Reflect();
};
