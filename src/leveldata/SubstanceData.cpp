/*
 * Builds once the type description of a placed element, including its optional settings bytes and
 * its nested lighting group.
 */
#include "leveldata/SubstanceData.h"

const TypeDesc& SubstanceData::Reflect() {
    using T = SubstanceData;
    static const TypeDesc d = MakeRecord<T>(
        "SubstanceData",
        {HB_FIELD(T, m_type), HB_FIELD(T, m_id), HB_FIELD(T, m_position), HB_FIELD(T, m_rotation), HB_FIELD(T, m_scale),
         HB_FIELD(T, m_saveAttributesBytes), HB_FIELD(T, m_lightingMapSubstanceGroupData)});
    return d;
}
