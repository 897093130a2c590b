// Reports a distance entering a window. It keeps no history of distances, so a
// closed window narrower than one step can be jumped over.
#pragma once

#include "motion/DistancSensoreType.h"

class DistancSensore {
public:
    // Open-ended window from `distance` up.
    explicit DistancSensore(float distance, DistancSensoreType type = DistancSensoreType::Once);
    DistancSensore(float startDistance, float endDistance, DistancSensoreType type = DistancSensoreType::Once);

    // An unknown type never fires.
    bool Run(float currentDistance);
    bool OnOnce(float currentDistance);
    bool OnContinued(float currentDistance);
    bool IsBeyondFarthestDistance(float currentDistance) const { return currentDistance > m_endDistance; }

    float startDistance() const { return m_startDistance; }
    float endDistance() const { return m_endDistance; }
    DistancSensoreType type() const { return m_type; }
    // Once: latched after firing. Continued: whether the last distance was inside.
    bool isTriggerStay() const { return m_isTriggerStay; }

private:
    bool Inside(float d) const { return m_startDistance <= d && d <= m_endDistance; }

    float m_startDistance;
    float m_endDistance;
    DistancSensoreType m_type;
    bool m_isTriggerStay = false;
};
