/*
 * Builds once the type description of one renderer's lighting record, with the two realtime fields
 * listed beside the baked and probe settings.
 */
#include "leveldata/LightingMapSubstanceData.h"

const TypeDesc& LightingMapSubstanceData::Reflect() {
    using T = LightingMapSubstanceData;
    static const TypeDesc d = MakeRecord<T>(
        "LightingMapSubstanceData", {HB_FIELD(T, m_lightmapIndex), HB_FIELD(T, m_lightmapScaleOffset),
                                     HB_FIELD(T, m_realtimeLightmapIndex), HB_FIELD(T, m_realtimeLightmapScaleOffset),
                                     HB_FIELD(T, m_lightProbeUsage), HB_FIELD(T, m_reflectionProbeUsage)});
    return d;
}
