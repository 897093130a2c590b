// The baked-lighting settings of one renderer, copied as the engine keeps them.
#pragma once

#include <cstdint>

#include "platform/Math.h"
#include "platform/Reflection.h"

struct LightingMapSubstanceData {
    std::int32_t m_lightmapIndex = -1;
    Vec4 m_lightmapScaleOffset{1, 1, 0, 0};
    std::int32_t m_realtimeLightmapIndex = -1;
    Vec4 m_realtimeLightmapScaleOffset{1, 1, 0, 0};
    std::int32_t m_lightProbeUsage = 0;
    std::int32_t m_reflectionProbeUsage = 0;

    bool operator==(const LightingMapSubstanceData&) const = default;
    static const TypeDesc& Reflect();
};
