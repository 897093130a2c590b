// Distance-driven easing settings shared by the move and rotation triggers.
// A value record: copied on assignment, stored in level data in this order.
#pragma once

#include <cstdint>

#include "motion/EaseProcess.h"
#include "motion/EaseType.h"
#include "platform/Math.h"
#include "platform/Reflection.h"

struct EasingVector3ByDistanceData {
    Vec3 m_from;  // a local position, or euler angles in degrees
    Vec3 m_to;
    float m_startDistance = 0;
    float m_endDistance = 0;
    EaseType m_easeType = EaseType::Linear;
    EaseProcess m_easeProcess = EaseProcess::Once;
    std::int32_t m_pingPongCount = 0;

    // A newly placed trigger's settings: (0, 0, -10) to (0, 0, 10) over the
    // window -10 to 10, linear, once.
    static EasingVector3ByDistanceData DefaultValue();
    static const TypeDesc& Reflect();
};
