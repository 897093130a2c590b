/*
 * Steps a World by hand and checks the order and timing of what it does: frame phases, component
 * hooks, destruction, activation, coroutines and transforms. Hooks append tagged strings to a
 * vector owned by the fixture, so most lifecycle expectations compare one whole list and catch a
 * missing, repeated or misplaced call alike. The fixture must set the shared log pointer before a
 * component is added, because awake and enable can run inside AddComponent. The transform tests
 * need no steps at all, as positions and matrices are brought up to date when read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"

namespace {
// Shared by every Recorder in a test, so hooks of different objects land in one list in the order
// they ran.
std::vector<std::string>* g_events = nullptr;

// Logs each hook as the tag plus a suffix. Tests with a single recorder keep the default "r" and
// look for names such as "r.update".
class Recorder : public Component {
public:
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    std::string tag;
    void Awake() override { g_events->push_back(tag + ".awake"); }
    void OnEnable() override { g_events->push_back(tag + ".enable"); }
    void Start() override { g_events->push_back(tag + ".start"); }
    void Update() override { g_events->push_back(tag + ".update"); }
    void LateUpdate() override { g_events->push_back(tag + ".late"); }
    void OnDisable() override { g_events->push_back(tag + ".disable"); }
    void OnDestroy() override { g_events->push_back(tag + ".destroy"); }
    void OnTriggerEnter(BoxCollider&) override { g_events->push_back(tag + ".trigger"); }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
    World world;
};
}  // namespace

TEST_F(WorldTest, FrameRunsPhasesInOrder) {
    std::vector<std::string> phases;
    world.onPhase = [&](const char* p) { phases.push_back(p); };
    // A frame of two steps, then its one render.
    world.clock().Restart(0);
    // Two steps' worth of time gives two full rounds of phases but one render, which comes after
    // both. Restart(0) comes first so that the clock measures the frame from zero.
    EXPECT_EQ(world.Frame(2 * StepClock::kStep), 2);
    const std::vector<std::string> step{"time", "input", "start", "physics", "update", "routines", "lateupdate", "end"};
    std::vector<std::string> expected = step;
    expected.insert(expected.end(), step.begin(), step.end());
    expected.push_back("render");
    EXPECT_EQ(phases, expected);
}

TEST_F(WorldTest, LifecycleHooksRunInOrderAndStartBeforePhysics) {
    GameObject& role = world.CreateObject("role");
    role.AddComponent<Rigidbody>();
    role.AddComponent<BoxCollider>();
    role.AddComponent<Recorder>("role");
    GameObject& wall = world.CreateObject("wall");
    wall.AddComponent<BoxCollider>();
    // No step has run yet: awake and enable belong to AddComponent on an active object, while
    // start waits for the first frame. Both objects are left at the same default place, so their
    // boxes overlap from that frame on.
    EXPECT_EQ(events, (std::vector<std::string>{"role.awake", "role.enable"}));
    world.Step(0.1);
    // Start runs before this frame's trigger report reaches the component.
    EXPECT_EQ(events, (std::vector<std::string>{"role.awake", "role.enable", "role.start", "role.trigger",
                                                "role.update", "role.late"}));
}

TEST_F(WorldTest, DestructionHappensAtEndOfFrameAndRefsGoEmpty) {
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent);
    auto& rec = child.AddComponent<Recorder>();
    Ref<GameObject> pref(parent);
    Ref<Recorder> cref(rec);
    // Only the parent is marked. The child's component must go with it, which the second reference
    // and the final destroy event check.
    world.Destroy(&parent);
    EXPECT_TRUE(pref);  // still there until the frame ends
    EXPECT_TRUE(parent.IsDestroyPending());
    world.Step(0.1);
    EXPECT_FALSE(pref);
    EXPECT_FALSE(cref);
    EXPECT_EQ(events.back(), "r.destroy");
    // a pending object is not updated in the frame it was marked
    EXPECT_EQ(std::count(events.begin(), events.end(), "r.update"), 0);
}

TEST_F(WorldTest, ActivationRunsEnableDisableOnSubtree) {
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b", &a);
    // Off before the component exists, so AddComponent finds an object that is inactive through
    // its parent and has to hold back both awake and enable.
    a.SetActive(false);
    b.AddComponent<Recorder>();
    EXPECT_TRUE(events.empty());  // awake waits until it is active
    // One switch on and one off: awake comes first and once, then the enable and disable pair. The
    // child's own flag stays true throughout, as only the parent's was changed.
    a.SetActive(true);
    a.SetActive(false);
    EXPECT_EQ(events, (std::vector<std::string>{"r.awake", "r.enable", "r.disable"}));
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_TRUE(b.activeSelf());
}

namespace {
class Waiter : public Component {
public:
    // Points at the test's vector, so the times outlive the component. It has to be set before the
    // routine gets past its first wait.
    std::vector<double>* resumed = nullptr;
    // The wait is taken by value, which keeps it in the coroutine's frame across both suspensions.
    Routine Run(float wait) {
        co_await WaitSeconds{wait};
        resumed->push_back(Time::time());
        co_await WaitSeconds{wait};
        resumed->push_back(Time::time());
    }
};
}  // namespace

TEST_F(WorldTest, RoutinesResumeOnScaledTimeAndStopWithTheirObject) {
    std::vector<double> resumed;
    GameObject& g = world.CreateObject("g");
    auto& w = g.AddComponent<Waiter>();
    w.resumed = &resumed;
    // Runs at full scale, so the routine starts at 0.25 and its first wait of 0.5 ends at 0.75.
    // With the scale at one half, each later step adds 0.125.
    world.Step(0.25);
    w.StartCoroutine(w.Run(0.5f));  // started at t = 0.25
    world.time().timeScale = 0.5f;
    for (int i = 0; i < 4; ++i) world.Step(0.25);  // game time 0.25 + 4 * 0.125 = 0.75
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_DOUBLE_EQ(resumed[0], 0.75);
    // The second wait would end at 1.25. The steps below carry game time to 0.75 + 11 * 0.125 =
    // 2.125, well past it, so only the destruction can explain why nothing more is recorded.
    world.Destroy(&g);
    world.Step(0.25);
    for (int i = 0; i < 10; ++i) world.Step(0.25);
    EXPECT_EQ(resumed.size(), 1u);
}

TEST_F(WorldTest, ChildLookupAndWorldTransforms) {
    GameObject& root = world.CreateObject("root");
    GameObject& dir = world.CreateObject("direction", &root);
    GameObject& fwd = world.CreateObject("forward", &dir);
    EXPECT_EQ(root.Find("direction/forward"), &fwd);
    EXPECT_EQ(root.Find("direction/missing"), nullptr);
    root.SetPosition({0, 0, 10});
    root.SetEulerAngles({0, 90, 0});
    // A quarter turn about y carries local z onto world x: one unit ahead of the root is (1, 0,
    // 0), and adding the root's place gives (1, 0, 10). The inverse below must bring back z = 1.
    fwd.SetLocalPosition({0, 0, 1});
    Vec3 p = fwd.position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.z, 10, 1e-5);
    Vec3 back = root.InverseTransformPoint(p);
    EXPECT_NEAR(back.z, 1, 1e-5);
    fwd.SetParent(nullptr);  // keeps its world pose
    EXPECT_NEAR(fwd.position().x, 1, 1e-5);
    dir.SetAsFirstSibling();
    EXPECT_EQ(dir.GetSiblingIndex(), 0);
}

// A move rewrites the matrix's last column in place of a rebuild: the
// matrix must stay the one a rebuild makes, bit for bit (physics and
// replays read it), for a root and for a child, and what hangs below must
// follow.
TEST_F(WorldTest, AMovedObjectsMatrixIsTheOneARebuildMakes) {
    GameObject& root = world.CreateObject("root");
    GameObject& child = world.CreateObject("child", &root);
    GameObject& leaf = world.CreateObject("leaf", &child);
    root.SetEulerAngles({10, 70, -30});
    root.SetLocalScale({2, 0.5f, 1});
    child.SetLocalRotation(Quat::Euler(5, -40, 12));
    child.SetLocalScale({1, 3, 0.25f});
    leaf.SetLocalPosition({0, 0, 2});
    // Compares bytes, not values. With == a zero and a negative zero would pass as equal, and a
    // NaN would differ even from an identical copy of itself.
    auto same = [](const Mat4& a, const Mat4& b) { return std::memcmp(a.m.data(), b.m.data(), sizeof a.m) == 0; };
    // Builds only the object's own part afresh and takes the parent's matrix as the world holds
    // it. When the parent is the object just moved, that matrix has been checked on the line
    // before.
    auto rebuilt = [](const GameObject& g) {
        Mat4 local = Mat4::TRS(g.localPosition(), g.localRotation(), g.localScale());
        return g.parent() ? g.parent()->localToWorldMatrix() * local : local;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Signed zeros, a very large next to a very small number, infinity and NaN are where a
    // shortcut for the last column could part from the full product. The ordinary last entry
    // follows the NaN, to show that nothing of it sticks.
    const Vec3 moves[] = {{1, 2, 3}, {-0.0f, 0, -0.0f}, {1e30f, -1e-30f, 5}, {inf, 1, 2}, {nan, 1, 2}, {4, 5, 6}};
    for (GameObject* moved : {&root, &child})
        for (bool local : {false, true})
            for (Vec3 p : moves) {
                // Every matrix clean before the move.
                (void)leaf.localToWorldMatrix();
                if (local)
                    moved->SetLocalPosition(p);
                else
                    moved->SetPosition(p);
                // Names the object, the kind of move and the x value, since one failing line here
                // can belong to any of 24 cases.
                const std::string at = moved->name() + (local ? " local " : " world ") + std::to_string(p.x);
                EXPECT_TRUE(same(moved->localToWorldMatrix(), rebuilt(*moved))) << at;
                EXPECT_TRUE(same(leaf.localToWorldMatrix(), rebuilt(leaf))) << at;
                // Back to a finite place that is none of the test moves, so every case is a real
                // change and no infinity or NaN is carried into the next.
                moved->SetLocalPosition({0, 1, 0});
            }
    // A turn since the last rebuild: the move must not keep the old axes.
    (void)leaf.localToWorldMatrix();
    // Leaves the root's matrix out of date, and the child's with it, without anything reading
    // them. Moving the child now has to end in a full rebuild, as its stored axes still come from
    // before the turn.
    root.SetEulerAngles({0, 0, 45});
    child.SetLocalPosition({7, 8, 9});
    EXPECT_TRUE(same(root.localToWorldMatrix(), rebuilt(root)));
    EXPECT_TRUE(same(child.localToWorldMatrix(), rebuilt(child)));
}
