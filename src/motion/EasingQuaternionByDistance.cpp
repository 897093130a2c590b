/*
 * Records the distance, then feeds its window progress to the rotation easing as time over a
 * duration of 1.
 */
#include "motion/EasingQuaternionByDistance.h"

#include "motion/Easing.h"

Quat EasingQuaternionByDistance::Run(float currentDistance) {
    m_currentDistance = currentDistance;
    return Easing::EasingQuaternion(Progress(currentDistance), m_data.m_from, m_data.m_to, 1, m_data.m_easeType);
}
