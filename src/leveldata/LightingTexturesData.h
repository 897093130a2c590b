// The two baked textures of one lightmap, by resource path (empty for none).
#pragma once

#include <string>

#include "platform/Reflection.h"

struct LightingTexturesData {
    // Installed as the lightmap entry's colour texture.
    std::string m_lightmapFar;
    // Installed as its directional texture.
    std::string m_lightmapNear;

    static const TypeDesc& Reflect();
};
