/*
 * Checks that lightmap values are copied from the renderers under a scene object into a group
 * record, written back from one, and that texture lists are installed in LightmapSettings. Entries
 * and renderers are matched by their place in the walk over the subtree, so a change to the
 * hierarchy or to active states between capture and apply would shift values onto other renderers.
 * The installed list is static and outlives a test, so the fixture clears it afterwards.
 */
#include <gtest/gtest.h>

#include "leveldata/LightingMapManager.h"
#include "leveldata/LightmapSettings.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace {

// The renderers vector keeps the order a, b, b1, c, which for the first three is also the walk
// order, so an index in it can be compared with an entry index.
class LightingMapManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // root (no renderer) -> a (renderer), b (renderer) -> b1 (renderer); c inactive (renderer)
        root = &world.CreateObject("root");
        GameObject& a = world.CreateObject("a", root);
        GameObject& b = world.CreateObject("b", root);
        GameObject& b1 = world.CreateObject("b1", &b);
        GameObject& c = world.CreateObject("c", root);
        int i = 0;
        // Each renderer gets values that reveal its index: b1, at i = 2, has lightmap index 2,
        // offset z 0.2 and probe usages 12 and 22.
        for (GameObject* g : {&a, &b, &b1, &c}) {
            MeshRenderer& r = g->AddComponent<MeshRenderer>();
            r.lightmapIndex = i;
            r.lightmapScaleOffset = {1, 1, 0.1f * static_cast<float>(i), 0};
            r.lightProbeUsage = 10 + i;
            r.reflectionProbeUsage = 20 + i;
            renderers.push_back(&r);
            ++i;
        }
        c.SetActive(false);
    }
    void TearDown() override { LightmapSettings::lightmaps.clear(); }
    World world;
    GameObject* root = nullptr;
    std::vector<MeshRenderer*> renderers;
};

TEST_F(LightingMapManagerTest, CapturesTheActiveSubtreeInRendererOrder) {
    auto group = LightingMapManager::GetSubstanceGroupDataBySceneOject(root, true);
    const auto& e = group.m_lightingMapSubstanceDatas;
    ASSERT_EQ(e.size(), 3u);  // a, b, b1; c is inactive
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e[static_cast<std::size_t>(i)].m_lightmapIndex, i);
        EXPECT_EQ(e[static_cast<std::size_t>(i)].m_lightProbeUsage, 10 + i);
        EXPECT_EQ(e[static_cast<std::size_t>(i)].m_reflectionProbeUsage, 20 + i);
        // The fixture leaves the realtime index alone, so -1 is what an untouched renderer yields.
        EXPECT_EQ(e[static_cast<std::size_t>(i)].m_realtimeLightmapIndex, -1);
    }
    EXPECT_EQ(e[2].m_lightmapScaleOffset, (Vec4{1, 1, 0.2f, 0}));
}

// The root has no renderer and gives an empty group even though its children have some. For b only
// its own entry, index 1, is taken and b1's is not. A null object also gives an empty group.
TEST_F(LightingMapManagerTest, WithoutChildrenOnlyTheObjectsOwnRenderer) {
    EXPECT_TRUE(LightingMapManager::GetSubstanceGroupDataBySceneOject(root, false).m_lightingMapSubstanceDatas.empty());
    auto own = LightingMapManager::GetSubstanceGroupDataBySceneOject(root->FindChild("b"), false);
    ASSERT_EQ(own.m_lightingMapSubstanceDatas.size(), 1u);
    EXPECT_EQ(own.m_lightingMapSubstanceDatas[0].m_lightmapIndex, 1);
    EXPECT_TRUE(
        LightingMapManager::GetSubstanceGroupDataBySceneOject(nullptr, true).m_lightingMapSubstanceDatas.empty());
}

// Two entries meet three active renderers: a and b are overwritten, while b1 keeps its lightmap
// index 2 and probe usage 12 from the setup.
TEST_F(LightingMapManagerTest, ApplyingAShortGroupLeavesTheRestAlone) {
    LightingMapSubstanceGroupData group;
    for (int i = 0; i < 2; ++i) {
        LightingMapSubstanceData d;
        d.m_lightmapIndex = 100 + i;
        d.m_lightmapScaleOffset = {2, 2, 0, 0};
        d.m_lightProbeUsage = 0;
        d.m_reflectionProbeUsage = 0;
        group.m_lightingMapSubstanceDatas.push_back(d);
    }
    LightingMapManager::SetSubstanceGroupDataBySceneOject(root, group);
    EXPECT_EQ(renderers[0]->lightmapIndex, 100);
    EXPECT_EQ(renderers[1]->lightmapIndex, 101);
    EXPECT_EQ(renderers[1]->lightmapScaleOffset, (Vec4{2, 2, 0, 0}));
    EXPECT_EQ(renderers[1]->reflectionProbeUsage, 0);
    EXPECT_EQ(renderers[2]->lightmapIndex, 2);
    EXPECT_EQ(renderers[2]->lightProbeUsage, 12);
    LightingMapManager::SetSubstanceGroupDataBySceneOject(nullptr, group);  // nothing to change

    // A long group: entries past the last renderer are ignored.
    group.m_lightingMapSubstanceDatas.resize(6);
    // Only entry 0, still 100, has a renderer to go to; the four entries added by the resize are
    // default ones.
    LightingMapManager::SetSubstanceGroupDataBySceneOject(root->FindChild("a"), group);
    EXPECT_EQ(renderers[0]->lightmapIndex, 100);
}

TEST_F(LightingMapManagerTest, InstallingLightmaps) {
    LightingData data;
    // The first text of each pair becomes lightmapColor and the second lightmapDir.
    data.m_lightingTexturesData = {{"Lightmaps/far0", "Lightmaps/near0"}, {"Lightmaps/far1", ""}};
    auto entries = LightingMapManager::GetLightmapDatas(data);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].lightmapColor, "Lightmaps/far0");
    EXPECT_EQ(entries[0].lightmapDir, "Lightmaps/near0");
    LightingMapManager::SetLightMapData(&data);
    EXPECT_EQ(LightmapSettings::lightmaps, entries);
    // The cast selects the overload taking a LightingData pointer. Null leaves the installed list
    // as it was, unlike the empty record further down, which replaces it with an empty list.
    LightingMapManager::SetLightMapData(static_cast<const LightingData*>(nullptr));
    EXPECT_EQ(LightmapSettings::lightmaps.size(), 2u);
    LightingMapManager::SetLightMapData(LightingMapManager::GetLightMapData("x", "y"));
    EXPECT_EQ(LightmapSettings::lightmaps, (std::vector<LightmapData>{{"x", "y"}}));
    LightingData empty;
    EXPECT_TRUE(LightingMapManager::GetLightmapDatas(empty).empty());
    LightingMapManager::SetLightMapData(&empty);
    EXPECT_TRUE(LightmapSettings::lightmaps.empty());
}

}  // namespace
