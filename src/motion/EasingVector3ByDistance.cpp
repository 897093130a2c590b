/*
 * Records the distance, then feeds its window progress to the vector easing as time over a
 * duration of 1.
 */
#include "motion/EasingVector3ByDistance.h"

#include "motion/Easing.h"

Vec3 EasingVector3ByDistance::Run(float currentDistance) {
    m_currentDistance = currentDistance;
    return Easing::EasingVector3(Progress(currentDistance), m_data.m_from, m_data.m_to, 1, m_data.m_easeType);
}
