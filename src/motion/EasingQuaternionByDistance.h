// Eases a rotation between two euler-angle triples (degrees) as the distance
// crosses the window.
#pragma once

#include "motion/BaseEasingByDistance.h"

class EasingQuaternionByDistance : public BaseEasingByDistance {
public:
    explicit EasingQuaternionByDistance(const EasingVector3ByDistanceData& data) : BaseEasingByDistance(data) {}
    // Remembers the distance; blends the two rotations the shorter way round.
    Quat Run(float currentDistance);
};
