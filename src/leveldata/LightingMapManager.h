// Captures and reapplies the baked-lighting settings of an element's
// renderers, and installs a level's lightmaps. Only the capture runs in the
// game (during the map export); the rest serves a level rebuild.
//
// Renderer order: the renderers on active objects of the subtree, the object
// itself first, then depth first through its children.
#pragma once

#include <vector>

#include "leveldata/LightingData.h"
#include "leveldata/LightingMapSubstanceGroupData.h"
#include "leveldata/LightmapData.h"

class GameObject;

class LightingMapManager {
public:
    // With `chindren`, one entry per renderer of the subtree; without, the
    // object's own renderer only, if it has one. Empty for a null object.
    static LightingMapSubstanceGroupData GetSubstanceGroupDataBySceneOject(const GameObject* targetObj, bool chindren);
    // Entry i goes to renderer i; renderers past the group's end keep their
    // settings, entries past the last renderer are ignored.
    static void SetSubstanceGroupDataBySceneOject(GameObject* targetObj,
                                                  const LightingMapSubstanceGroupData& groupData);

    static LightmapData GetLightMapData(const std::string& lightmapFar, const std::string& lightmapNear);
    static std::vector<LightmapData> GetLightmapDatas(const LightingData& data);
    // Replaces the active lightmap list.
    static void SetLightMapData(const std::vector<LightmapData>& lightmaps);
    static void SetLightMapData(const LightmapData& lightmap);
    // Nothing for null.
    static void SetLightMapData(const LightingData* lightData);
};
