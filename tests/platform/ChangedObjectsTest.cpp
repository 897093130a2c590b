// The world's list of objects whose pose or look changed, as a renderer reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace {
// The span is copied into a vector so that a result can be compared and kept after the world's
// list moves on. `whole` is optional and receives TakeChanged's return value, which is false when
// the list alone can't tell the reader everything.
std::vector<GameObject*> Take(World& world, const void* reader, bool* whole = nullptr) {
    std::span<GameObject* const> changed;
    bool w = world.TakeChanged(reader, changed);
    if (whole) *whole = w;
    return {changed.begin(), changed.end()};
}
}  // namespace

TEST(ChangedObjects, MovesLooksAndChildrenAreListedOnceEach) {
    World world;
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent);
    GameObject& still = world.CreateObject("still");
    auto& mesh = still.AddComponent<MeshRenderer>();
    // Only the address of this int is used, as the reader's identity; its value is never read.
    int reader = 0;
    bool whole = true;
    EXPECT_TRUE(Take(world, &reader, &whole).empty());
    EXPECT_FALSE(whole) << "a new reader has seen nothing yet";

    parent.SetPosition({1, 0, 0});
    parent.SetPosition({2, 0, 0});
    // Two moves before one read give one entry. The child was not touched, but its world pose
    // follows the parent's, so it is listed too, after the parent.
    EXPECT_EQ(Take(world, &reader, &whole), (std::vector<GameObject*>{&parent, &child}));
    EXPECT_TRUE(whole);
    EXPECT_TRUE(Take(world, &reader).empty()) << "read already";

    mesh.SetColor(Color::Red());
    mesh.SetColor(Color::Red());
    EXPECT_EQ(Take(world, &reader), (std::vector<GameObject*>{&still}));
    mesh.SetEmission(0);  // unchanged
    EXPECT_TRUE(Take(world, &reader).empty());
    mesh.SetMesh(MeshShape::Sphere);
    child.SetLocalScale({2, 2, 2});
    // The order is that of the changes: the new mesh lists `still` before the scale lists `child`.
    EXPECT_EQ(Take(world, &reader), (std::vector<GameObject*>{&still, &child}));
}

TEST(ChangedObjects, EachReaderSeesEveryChangeSinceItsOwnLastRead) {
    World world;
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b");
    int first = 0, second = 0;
    Take(world, &first);
    Take(world, &second);
    a.SetPosition({1, 0, 0});
    EXPECT_EQ(Take(world, &first), (std::vector<GameObject*>{&a}));
    // The first reader has already taken `a`, so this move must list it again; treating it as
    // still listed would hide the move from that reader.
    a.SetPosition({2, 0, 0});  // read by the first, not by the second
    b.SetPosition({1, 0, 0});
    // The second reader may see `a` twice (listed again after the first read).
    std::vector<GameObject*> seen = Take(world, &second);
    EXPECT_NE(std::find(seen.begin(), seen.end(), &a), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), &b), seen.end());
    EXPECT_EQ(Take(world, &first), (std::vector<GameObject*>{&a, &b}));
}

TEST(ChangedObjects, WithoutAReaderNothingIsKeptAndAnOverflowTellsTheReader) {
    World world;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 40000; ++i) objects.push_back(&world.CreateObject("o"));
    int reader = 0;
    Take(world, &reader);
    // The first read came after all 40000 objects were created, so these moves alone overflow the
    // list.
    for (GameObject* g : objects) g->SetPosition({1, 0, 0});
    bool whole = true;
    std::vector<GameObject*> seen = Take(world, &reader, &whole);
    EXPECT_FALSE(whole) << "more changes than the list holds: the reader must look at everything";
    EXPECT_LT(seen.size(), objects.size());
    // The overflow is reported once. That read caught the reader up, so a single move afterwards
    // gives a list of one and a whole answer.
    objects[7]->SetPosition({2, 0, 0});
    EXPECT_EQ(Take(world, &reader, &whole), (std::vector<GameObject*>{objects[7]}));
    EXPECT_TRUE(whole);
}
