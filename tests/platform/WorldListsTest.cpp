// The World's lists kept for scale: update lists of the components that have
// an update, destruction that never walks the whole world per object, and the
// cached active-in-hierarchy flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/World.h"

namespace {
// The test components have no way to reach the fixture, so their hooks write through this pointer.
// SetUp aims it at the fixture's own vector and TearDown clears it.
std::vector<std::string>* g_log = nullptr;

class UpdateOnly : public Component {
public:
    explicit UpdateOnly(std::string t) : tag(std::move(t)) {}
    std::string tag;
    void Update() override { g_log->push_back(tag + ".update"); }
};

class LateOnly : public Component {
public:
    void LateUpdate() override { g_log->push_back("late"); }
};

// Adds a sibling component in its first update; that one waits a frame.
class Spawner : public Component {
public:
    // The log entry comes before AddComponent, so a sibling updated in the same frame would show
    // up right after it. The flag limits this to one spawn, which keeps later frames' logs the
    // same length.
    void Update() override {
        g_log->push_back("spawner.update");
        if (!spawned) gameObject().AddComponent<UpdateOnly>("spawned");
        spawned = true;
    }
    bool spawned = false;
};

// On destruction, notes which of its siblings' references still read alive.
class Sibling : public Component {
public:
    explicit Sibling(int i) : index(i) {}
    int index;
    std::vector<Ref<GameObject>> siblings;
    // A sibling counts itself too: with five children the first one destroyed still sees 5, the
    // second 4, and so on down to 1.
    void OnDestroy() override {
        int alive = 0;
        for (auto& s : siblings) alive += s ? 1 : 0;
        g_log->push_back(std::to_string(index) + ":" + std::to_string(alive));
    }
};

class WorldListsTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
    World world;
};
}  // namespace

TEST_F(WorldListsTest, UpdatesGoOnlyToActiveEnabledComponentsInCreationOrder) {
    GameObject& a = world.CreateObject("a");
    a.AddComponent<UpdateOnly>("a");
    a.AddComponent<Component>();  // no update of its own: dropped after its first frame
    GameObject& b = world.CreateObject("b");
    auto& bu = b.AddComponent<UpdateOnly>("b");
    b.AddComponent<LateOnly>();
    // Added to a after b's components, so that the expected log tells creation order across the
    // world from an object-by-object walk, which would put the spawner ahead of b.
    a.AddComponent<Spawner>();
    world.Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "spawner.update", "late"}));

    log.clear();
    bu.SetEnabled(false);
    world.Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "spawner.update", "spawned.update", "late"}));

    log.clear();
    bu.SetEnabled(true);
    // Switching a off silences its three logging components at once, the spawned one included.
    // Only b's two are left, and b's update is back because bu was enabled again.
    a.SetActive(false);
    world.Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"b.update", "late"}));

    log.clear();
    a.SetActive(true);
    world.Destroy(&b);  // marked: no more updates, gone at this frame's end
    world.Step(0.1);
    // The second frame runs after b is really gone, and shows that removing its entries left a's
    // three in their order. No "late" appears in either frame, since the one LateOnly sits on b.
    world.Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "spawner.update", "spawned.update", "a.update",
                                             "spawner.update", "spawned.update"}));
}

TEST_F(WorldListsTest, DestroyingAParentWithManyChildrenRunsEachHookOnceAndLeavesNoHoles) {
    GameObject& keep = world.CreateObject("keep");
    GameObject& parent = world.CreateObject("parent");
    constexpr int kChildren = 5;
    std::vector<Ref<GameObject>> kids;
    std::vector<Sibling*> hooks;
    for (int i = 0; i < kChildren; ++i) {
        GameObject& c = world.CreateObject("child", &parent);
        kids.emplace_back(&c);
        hooks.push_back(&c.AddComponent<Sibling>(i));
    }
    // Filled in only after the loop, when all five references exist. Each hook gets its own copy
    // of the list, and the copies empty as the objects die.
    for (Sibling* h : hooks) h->siblings = kids;
    world.Step(0.1);
    world.Destroy(&parent);
    world.Step(0.1);
    // Children go first, in order; the ones already destroyed read empty.
    EXPECT_EQ(log, (std::vector<std::string>{"0:5", "1:4", "2:3", "3:2", "4:1"}));
    for (auto& k : kids) EXPECT_FALSE(k);
    // The size and the first slot together show that the list closed up over the six removed
    // objects instead of keeping empty entries.
    ASSERT_EQ(world.objects().size(), 1u);
    EXPECT_EQ(world.objects()[0], &keep);
    EXPECT_EQ(world.Find("parent"), nullptr);
    EXPECT_EQ(keep.GetSiblingIndex(), 0);
}

TEST_F(WorldListsTest, ActiveInHierarchyFollowsActivationAndReparenting) {
    GameObject& root = world.CreateObject("root");
    GameObject& mid = world.CreateObject("mid", &root);
    GameObject& leaf = world.CreateObject("leaf", &mid);
    GameObject& other = world.CreateObject("other");
    struct Step {
        const char* what;
        bool root, mid, leaf;
    };
    // Asks all three flags after every change, so a cached value left stale further down is caught
    // at the step that caused it, which the message names.
    auto check = [&](const Step& s) {
        EXPECT_EQ(root.activeInHierarchy(), s.root) << s.what;
        EXPECT_EQ(mid.activeInHierarchy(), s.mid) << s.what;
        EXPECT_EQ(leaf.activeInHierarchy(), s.leaf) << s.what;
    };
    check({"all active", true, true, true});
    root.SetActive(false);
    check({"root off", false, false, false});
    // Switched off while its root is already off, which changes nothing visible yet. The next
    // check needs the leaf's own flag to have been kept apart from the inherited one.
    leaf.SetActive(false);
    root.SetActive(true);
    check({"root on, leaf off itself", true, true, false});
    leaf.SetActive(true);
    other.SetActive(false);
    mid.SetParent(&other);
    check({"mid moved under an inactive object", true, false, false});
    // The objects' own flags were not touched by the move, so leaving the inactive parent is
    // enough to bring mid and leaf back.
    mid.SetParent(nullptr);
    check({"mid made a root", true, true, true});
}
