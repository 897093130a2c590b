/*
 * Tests a distance against a window with both ends included and answers according to the mode.
 * Both modes write the same flag: one latches it, the other recomputes it on each call.
 */
#include "motion/DistancSensore.h"

#include <limits>

// With the largest float as its end, no finite distance counts as beyond the window.
DistancSensore::DistancSensore(float distance, DistancSensoreType type)
    : DistancSensore(distance, std::numeric_limits<float>::max(), type) {}

DistancSensore::DistancSensore(float startDistance, float endDistance, DistancSensoreType type)
    : m_startDistance(startDistance), m_endDistance(endDistance), m_type(type) {}

bool DistancSensore::Run(float currentDistance) {
    switch (m_type) {
        case DistancSensoreType::Continued:
            return OnContinued(currentDistance);
        case DistancSensoreType::Once:
            return OnOnce(currentDistance);
    }
    return false;
}

bool DistancSensore::OnOnce(float currentDistance) {
    // The latch is tested before it is set, so later distances inside the window return false.
    if (!Inside(currentDistance) || m_isTriggerStay) return false;
    m_isTriggerStay = true;
    return true;
}

bool DistancSensore::OnContinued(float currentDistance) {
    m_isTriggerStay = Inside(currentDistance);
    return m_isTriggerStay;
}
