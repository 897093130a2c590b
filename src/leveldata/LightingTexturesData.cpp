/*
 * Builds once the type description of a lightmap's far and near texture paths.
 */
#include "leveldata/LightingTexturesData.h"

const TypeDesc& LightingTexturesData::Reflect() {
    using T = LightingTexturesData;
    static const TypeDesc d =
        MakeRecord<T>("LightingTexturesData", {HB_FIELD(T, m_lightmapFar), HB_FIELD(T, m_lightmapNear)});
    return d;
}
