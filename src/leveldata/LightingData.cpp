/*
 * Builds once the type description of a level's lightmap list.
 */
#include "leveldata/LightingData.h"

const TypeDesc& LightingData::Reflect() {
    static const TypeDesc d =
        MakeRecord<LightingData>("LightingData", {HB_FIELD(LightingData, m_lightingTexturesData)});
    return d;
}
