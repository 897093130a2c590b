// The active lightmap list that renderers' lightmap indices point into.
// Renderers keep only an index, so one list serves the loaded level.
#pragma once

#include <vector>

#include "leveldata/LightmapData.h"

class LightmapSettings {
public:
    static std::vector<LightmapData> lightmaps;
};
