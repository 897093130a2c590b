// Shared state and progress rules of the distance-driven easings: a distance
// (player z minus trigger z) becomes a progress between 0 and 1.
#pragma once

#include "motion/EasingVector3ByDistanceData.h"

class BaseEasingByDistance {
public:
    // Inside the window, both ends inclusive, whatever the process.
    bool IsPlaying() const;
    // The progress by m_easeProcess; an unknown process gives 0.
    float Progress(float currentDistance) const;
    // The window tests use the bounds passed in; the ratio and the segment
    // length use this object's own bounds (Progress passes those, so they agree).
    float OnOnce(float currentDistance, float startDistance, float endDistance) const;
    float OnPingPong(float currentDistance, float startDistance, float endDistance, int pingPongCount = 1) const;

    const EasingVector3ByDistanceData& data() const { return m_data; }
    float currentDistance() const { return m_currentDistance; }

protected:
    // Copies `data`; a ping-pong count of 0 or less becomes 1.
    explicit BaseEasingByDistance(const EasingVector3ByDistanceData& data);
    ~BaseEasingByDistance() = default;

    EasingVector3ByDistanceData m_data;
    float m_currentDistance = 0;
};
