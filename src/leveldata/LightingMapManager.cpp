/*
 * Copies lightmap and probe settings from renderers into plain records and writes them back, and
 * turns a level's texture pairs into the active lightmap list. Records carry no renderer name and
 * are matched by position alone, so capture and reapply depend on the same walk over the same
 * active objects. A renderer's index has meaning only against the list it was baked for, so the
 * settings and the lightmaps must belong to the same level.
 */
#include "leveldata/LightingMapManager.h"

#include "leveldata/LightmapSettings.h"
#include "platform/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace {
// The engine's renderers have no realtime lightmap, so those two settings are
// captured as "none" (index -1, identity scale-offset) and not applied.
constexpr std::int32_t kNoRealtimeLightmap = -1;
constexpr Vec4 kIdentityScaleOffset{1, 1, 0, 0};

LightingMapSubstanceData Capture(const MeshRenderer& r) {
    LightingMapSubstanceData d;
    d.m_lightmapIndex = r.lightmapIndex;
    d.m_lightmapScaleOffset = r.lightmapScaleOffset;
    d.m_realtimeLightmapIndex = kNoRealtimeLightmap;
    d.m_realtimeLightmapScaleOffset = kIdentityScaleOffset;
    d.m_lightProbeUsage = r.lightProbeUsage;
    d.m_reflectionProbeUsage = r.reflectionProbeUsage;
    return d;
}
}  // namespace

LightingMapSubstanceGroupData LightingMapManager::GetSubstanceGroupDataBySceneOject(const GameObject* targetObj,
                                                                                    bool chindren) {
    LightingMapSubstanceGroupData group;
    if (!targetObj) return group;
    if (chindren) {
        for (const MeshRenderer* r : targetObj->GetComponentsInChildren<MeshRenderer>(false))
            group.m_lightingMapSubstanceDatas.push_back(Capture(*r));
    } else if (const MeshRenderer* r = targetObj->GetComponent<MeshRenderer>()) {
        // A group captured this way holds one entry at most, so reapplying it changes just the
        // first renderer the subtree walk finds.
        group.m_lightingMapSubstanceDatas.push_back(Capture(*r));
    }
    return group;
}

void LightingMapManager::SetSubstanceGroupDataBySceneOject(GameObject* targetObj,
                                                           const LightingMapSubstanceGroupData& groupData) {
    if (!targetObj) return;
    const auto& entries = groupData.m_lightingMapSubstanceDatas;
    std::vector<MeshRenderer*> renderers = targetObj->GetComponentsInChildren<MeshRenderer>(false);
    for (std::size_t i = 0; i < renderers.size() && i < entries.size(); ++i) {
        renderers[i]->lightmapIndex = entries[i].m_lightmapIndex;
        renderers[i]->lightmapScaleOffset = entries[i].m_lightmapScaleOffset;
        renderers[i]->lightProbeUsage = entries[i].m_lightProbeUsage;
        renderers[i]->reflectionProbeUsage = entries[i].m_reflectionProbeUsage;
    }
}

LightmapData LightingMapManager::GetLightMapData(const std::string& lightmapFar, const std::string& lightmapNear) {
    // Filled by member order: the far path becomes lightmapColor and the near path lightmapDir, so
    // reordering the members of LightmapData would swap the textures without an error.
    return {lightmapFar, lightmapNear};
}

std::vector<LightmapData> LightingMapManager::GetLightmapDatas(const LightingData& data) {
    std::vector<LightmapData> out;
    out.reserve(data.m_lightingTexturesData.size());
    // The order must be kept, because a renderer's lightmapIndex is a position in this list.
    for (const LightingTexturesData& t : data.m_lightingTexturesData)
        out.push_back(GetLightMapData(t.m_lightmapFar, t.m_lightmapNear));
    return out;
}

void LightingMapManager::SetLightMapData(const std::vector<LightmapData>& lightmaps) {
    LightmapSettings::lightmaps = lightmaps;
}

// Wrapping the entry in a vector selects the list overload, so the whole active list becomes this
// one entry at index 0.
void LightingMapManager::SetLightMapData(const LightmapData& lightmap) { SetLightMapData(std::vector{lightmap}); }

void LightingMapManager::SetLightMapData(const LightingData* lightData) {
    // A null record leaves the current list in place, while a record without textures empties it.
    if (lightData) SetLightMapData(GetLightmapDatas(*lightData));
}
