/*
 * Fills a world with drawable components, some of them switched off, and checks by address which
 * ones the collector returns and in what order. The same collector then runs again after two
 * changes, so that anything carried over from the first pass would show up.
 */
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/TrailRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/sdl/SceneCollector.h"

namespace {
// Game code may specialise an engine component; it still draws.
struct GlowingTile : MeshRenderer {};
}  // namespace

TEST(SceneCollector, FindsEachKindOnActiveObjectsOnly) {
    World world;
    GameObject& a = world.CreateObject("a");
    auto& m1 = a.AddComponent<MeshRenderer>();
    auto& box = a.AddComponent<BoxCollider>();
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent);
    child.AddComponent<MeshRenderer>();
    parent.SetActive(false);  // hides its child too
    GameObject& b = world.CreateObject("b");
    // Here only the component is off and its object stays active, so the second mesh on the same
    // object must still be found.
    b.AddComponent<MeshRenderer>().SetEnabled(false);
    auto& glow = b.AddComponent<GlowingTile>();
    auto& cam = world.CreateObject("cam").AddComponent<Camera>();
    auto& light = world.CreateObject("light").AddComponent<Light>();
    auto& ps = world.CreateObject("fx").AddComponent<ParticleSystem>();
    auto& trail = world.CreateObject("trail").AddComponent<TrailRenderer>();

    SceneCollector c;
    const SceneContents& s = c.Collect(world);
    ASSERT_EQ(s.meshes.size(), 2u);
    EXPECT_EQ(s.meshes[0], &m1);
    EXPECT_EQ(s.meshes[1], &glow);
    EXPECT_EQ(s.colliders, std::vector<BoxCollider*>{&box});
    EXPECT_EQ(s.cameras, std::vector<Camera*>{&cam});
    EXPECT_EQ(s.lights, std::vector<Light*>{&light});
    EXPECT_EQ(s.particles, std::vector<ParticleSystem*>{&ps});
    EXPECT_EQ(s.trails, std::vector<TrailRenderer*>{&trail});

    // A second frame sees changes: nothing is kept from the first.
    parent.SetActive(true);
    // One mesh leaves as another comes back, so the count stays at two and only the addresses can
    // tell the passes apart. The child's mesh now comes first, because its parent was created
    // before `b`.
    m1.SetEnabled(false);
    const SceneContents& again = c.Collect(world);
    ASSERT_EQ(again.meshes.size(), 2u);
    EXPECT_EQ(again.meshes[0], child.GetComponent<MeshRenderer>());
    EXPECT_EQ(again.meshes[1], &glow);
}
