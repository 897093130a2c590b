/*
 * Builds once the type description of the group, whose single field is the ordered list of
 * renderer records.
 */
#include "leveldata/LightingMapSubstanceGroupData.h"

const TypeDesc& LightingMapSubstanceGroupData::Reflect() {
    using T = LightingMapSubstanceGroupData;
    static const TypeDesc d =
        MakeRecord<T>("LightingMapSubstanceGroupData", {HB_FIELD(T, m_lightingMapSubstanceDatas)});
    return d;
}
