// One placed element of a level map table: its kind and brush, placement,
// encoded settings record and baked-lighting settings.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "leveldata/LightingMapSubstanceGroupData.h"
#include "platform/Math.h"
#include "platform/Reflection.h"

struct SubstanceData {
    // TileObjectType: 0 tile, 1 enemy, 2 midground, 3 trigger.
    std::int32_t m_type = 0;
    // The brush id; (m_type, m_id) names the brush.
    std::int32_t m_id = 0;
    Vec3 m_position;
    // World rotation as Euler angles in degrees.
    Vec3 m_rotation;
    // Local scale, relative to the element's parent.
    Vec3 m_scale;
    // The settings record as Bson bytes; absent for elements without one.
    std::optional<std::vector<std::uint8_t>> m_saveAttributesBytes;
    LightingMapSubstanceGroupData m_lightingMapSubstanceGroupData;

    static const TypeDesc& Reflect();
};
