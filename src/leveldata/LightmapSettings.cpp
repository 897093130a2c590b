/*
 * Holds the storage of the shared lightmap list, empty at start.
 */
#include "leveldata/LightmapSettings.h"

std::vector<LightmapData> LightmapSettings::lightmaps;
