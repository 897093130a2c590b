// A level's lightmaps, in lightmap-index order (an asset record).
#pragma once

#include <vector>

#include "leveldata/LightingTexturesData.h"
#include "platform/Reflection.h"

struct LightingData {
    std::vector<LightingTexturesData> m_lightingTexturesData;

    static const TypeDesc& Reflect();
};
