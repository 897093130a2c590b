// Lifelines (what a Ref reads) and the frame-end destruction that ends them,
// with object memory reused at once by the object pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/World.h"

namespace {
std::vector<std::string>* g_log = nullptr;

class Noted : public Component {
public:
    explicit Noted(std::string t) : tag(std::move(t)) {}
    std::string tag;
    Ref<GameObject> alsoDestroy;  // destroyed from this one's OnDestroy
    bool immediate = false;
    void OnDestroy() override {
        g_log->push_back(tag);
        if (GameObject* g = alsoDestroy.Get()) {
            if (immediate)
                gameObject().world().DestroyImmediate(g);
            else
                gameObject().world().Destroy(g);
        }
    }
};

class LifelineTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
    World world;
};
}  // namespace

TEST_F(LifelineTest, ARefToADestroyedObjectStaysEmptyWhenItsPlaceAndMemoryAreTakenAgain) {
    std::vector<Ref<GameObject>> oldObjects;
    std::vector<Ref<Noted>> oldComponents;
    std::vector<const void*> oldAddresses;
    for (int i = 0; i < 50; ++i) {
        GameObject& g = world.CreateObject("old");
        auto& c = g.AddComponent<Noted>("old");
        oldObjects.emplace_back(g);
        oldComponents.emplace_back(c);
        oldAddresses.push_back(&g);
        world.Destroy(&g);
    }
    world.Step(0.1);
    std::vector<Ref<GameObject>> fresh;
    int reusedAddress = 0;
    for (int i = 0; i < 50; ++i) {
        GameObject& g = world.CreateObject("new");
        g.AddComponent<Noted>("new");
        fresh.emplace_back(g);
        for (const void* a : oldAddresses) reusedAddress += (a == &g);
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(oldObjects[i]) << i;
        EXPECT_FALSE(oldComponents[i]) << i;
        EXPECT_EQ(oldObjects[i], nullptr);
        ASSERT_TRUE(fresh[i]) << i;
        EXPECT_EQ(fresh[i]->name(), "new");
    }
#if !defined(__SANITIZE_ADDRESS__)
    // The pool hands freed blocks out again, so the case above is the real
    // one (address-sanitised builds keep the general allocator).
    EXPECT_GT(reusedAddress, 0);
#endif
    EXPECT_EQ(Ref<GameObject>(), Ref<GameObject>(nullptr));
}

// However an object and its components are queued in one frame (alone, with
// an ancestor, twice, from another's OnDestroy, or at once), each OnDestroy
// runs once and every Ref reads empty afterwards.
TEST_F(LifelineTest, EveryWayOfQueueingDestructionInOneFrameEndsEachObjectOnce) {
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent);
    auto& onChild = child.AddComponent<Noted>("child.c");
    auto& onParent = parent.AddComponent<Noted>("parent.c");
    GameObject& other = world.CreateObject("other");
    auto& onOther = other.AddComponent<Noted>("other.c");
    GameObject& late = world.CreateObject("late");
    late.AddComponent<Noted>("late.c");
    GameObject& atOnce = world.CreateObject("atOnce");
    atOnce.AddComponent<Noted>("atOnce.c");
    GameObject& lone = world.CreateObject("lone");
    auto& loneComponent = lone.AddComponent<Noted>("lone.c");
    onParent.alsoDestroy = &late;
    onOther.alsoDestroy = &atOnce;
    onOther.immediate = true;

    Ref<GameObject> refs[] = {&parent, &child, &other, &late, &atOnce};
    Ref<Noted> componentRefs[] = {&onChild, &onParent, &onOther, &loneComponent};
    world.Destroy(&onChild);  // a component, then its object's ancestor
    world.Destroy(&parent);
    world.Destroy(&child);  // already pending with its parent
    world.Destroy(&other);
    world.Destroy(&loneComponent);  // a component alone; its object stays
    world.Step(0.1);

    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"atOnce.c", "child.c", "late.c", "lone.c", "other.c", "parent.c"}));
    for (auto& r : refs) EXPECT_FALSE(r);
    for (auto& r : componentRefs) EXPECT_FALSE(r);
    ASSERT_EQ(world.objects().size(), 1u);
    EXPECT_EQ(world.objects()[0], &lone);
    EXPECT_TRUE(lone.components().empty());
}

namespace {
// Reads, from its OnDestroy, objects that died earlier in the same flush.
class ReadsTheDead : public Component {
public:
    std::vector<GameObject*> dead;
    std::vector<std::string>* seen = nullptr;
    void OnDestroy() override {
        for (GameObject* g : dead) seen->push_back(g->name() + (g->IsDestroyPending() ? " pending" : " live"));
    }
};
}  // namespace

// Memory is freed only once the whole frame-end destruction is over: a hook
// may still read an object destroyed before it in the same frame (the
// address sanitiser, which bypasses the pool, fails this if it was freed).
// Afterwards the lists hold exactly the survivors, in creation order.
TEST_F(LifelineTest, ObjectsDestroyedEarlierInAFrameStayReadableUntilItsDestructionEnds) {
    std::vector<GameObject*> keep;
    std::vector<GameObject*> first;
    for (int i = 0; i < 40; ++i) {
        GameObject& g = world.CreateObject("first" + std::to_string(i) + " with a name too long to sit inline");
        world.CreateObject("kid", &g);
        first.push_back(&g);
        keep.push_back(&world.CreateObject("keep" + std::to_string(i)));
    }
    GameObject& reader = world.CreateObject("reader");
    auto& reads = reader.AddComponent<ReadsTheDead>();
    reads.dead = {first.front(), first.back(), first.front()->GetChild(0)};
    reads.seen = &log;
    ASSERT_NE(reads.dead[2], nullptr);
    for (GameObject* g : first) world.Destroy(g);
    world.Destroy(&reader);
    world.Step(0.1);

    EXPECT_EQ(log, (std::vector<std::string>{"first0 with a name too long to sit inline pending",
                                             "first39 with a name too long to sit inline pending", "kid pending"}));
    ASSERT_EQ(world.objects(), keep);
    for (std::size_t i = 0; i < keep.size(); ++i) EXPECT_EQ(keep[i]->objectIndex(), static_cast<int>(i));
    EXPECT_EQ(world.FindObjectsOfType<ReadsTheDead>(true).size(), 0u);
}
