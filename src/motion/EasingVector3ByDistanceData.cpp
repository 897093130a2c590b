/*
 * Supplies the starting settings of a distance-driven easing and the field table that describes
 * the record by name.
 */
#include "motion/EasingVector3ByDistanceData.h"

EasingVector3ByDistanceData EasingVector3ByDistanceData::DefaultValue() {
    EasingVector3ByDistanceData d;
    d.m_from = {0, 0, -10};
    d.m_to = {0, 0, 10};
    d.m_startDistance = -10;
    d.m_endDistance = 10;
    d.m_easeType = EaseType::Linear;
    d.m_easeProcess = EaseProcess::Once;
    d.m_pingPongCount = 1;
    return d;
}

const TypeDesc& EasingVector3ByDistanceData::Reflect() {
    using T = EasingVector3ByDistanceData;
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const TypeDesc d =
        MakeRecord<T>("EasingVector3ByDistanceData",
                      {HB_FIELD(T, m_from), HB_FIELD(T, m_to), HB_FIELD(T, m_startDistance), HB_FIELD(T, m_endDistance),
                       HB_FIELD(T, m_easeType), HB_FIELD(T, m_easeProcess), HB_FIELD(T, m_pingPongCount)});
    return d;
}
