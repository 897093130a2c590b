// The baked-lighting settings of one placed element's renderers, in renderer
// order (the object itself first, then depth first through its children).
#pragma once

#include <vector>

#include "leveldata/LightingMapSubstanceData.h"
#include "platform/Reflection.h"

struct LightingMapSubstanceGroupData {
    std::vector<LightingMapSubstanceData> m_lightingMapSubstanceDatas;

    bool operator==(const LightingMapSubstanceGroupData&) const = default;
    static const TypeDesc& Reflect();
};
