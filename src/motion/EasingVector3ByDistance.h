// Eases a position from m_from to m_to as the distance crosses the window.
#pragma once

#include "motion/BaseEasingByDistance.h"

class EasingVector3ByDistance : public BaseEasingByDistance {
public:
    explicit EasingVector3ByDistance(const EasingVector3ByDistanceData& data) : BaseEasingByDistance(data) {}
    // Remembers the distance; the curve value is clamped, so no overshoot.
    Vec3 Run(float currentDistance);
};
