#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/physics/Physics.h"

namespace {
struct Contacts : Component {
    std::vector<std::string> log;
    void OnTriggerEnter(BoxCollider& o) override { log.push_back("enter " + o.name()); }
    void OnTriggerExit(BoxCollider& o) override { log.push_back("exit " + o.name()); }
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        GameObject& r = world.CreateObject("role");
        r.AddComponent<Rigidbody>();
        auto& c = r.AddComponent<BoxCollider>();
        c.size = {0.5f, 0.5f, 0.5f};
        contacts = &r.AddComponent<Contacts>();
        role = &r;
    }
    BoxCollider& Box(const char* name, Vec3 pos, Vec3 size, Vec3 euler = {}) {
        GameObject& g = world.CreateObject(name);
        g.SetPosition(pos);
        g.SetEulerAngles(euler);
        auto& c = g.AddComponent<BoxCollider>();
        c.size = size;
        return c;
    }
    World world;
    GameObject* role;
    Contacts* contacts;
};
}  // namespace

TEST_F(PhysicsTest, EnterOnceExitOnceAsTheRoleRunsThrough) {
    Box("wall", {0, 0, 3}, {1, 1, 1});
    std::vector<std::string> seen;
    for (int i = 0; i <= 12; ++i) {
        role->SetPosition({0, 0, i * 0.5f});
        world.Step(1.0 / 60);
    }
    EXPECT_EQ(contacts->log, (std::vector<std::string>{"enter wall", "exit wall"}));
}

TEST_F(PhysicsTest, StandingOnAGroundColliderNeedsTheRoleToReachBelowItsFeet) {
    // Ground top at y = 0. A role whose box bottom is exactly at 0 only touches.
    Box("ground", {0, -0.5f, 0}, {4, 1, 4});
    role->SetPosition({0, 0.25f, 0});
    world.Step(1.0 / 60);
    EXPECT_TRUE(contacts->log.empty());
    role->SetPosition({0, 0.24f, 0});  // reaches 0.01 below its feet
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log, (std::vector<std::string>{"enter ground"}));
}

TEST_F(PhysicsTest, RotatedScenerySeenWhereItIsThisFrame) {
    // A long thin bar turned 45 degrees: its bounds reach the role, the box does not.
    BoxCollider& bar = Box("bar", {2, 0, 2}, {0.2f, 1, 4}, {0, 45, 0});
    role->SetPosition({0.2f, 0, 3.2f});
    world.Step(1.0 / 60);
    EXPECT_TRUE(contacts->log.empty());
    bar.transform().SetPosition({0.5f, 0, 3});  // moved this frame: seen now
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log, (std::vector<std::string>{"enter bar"}));
}

TEST_F(PhysicsTest, DisabledOrDestroyedWhileOverlappingReportsItsEnd) {
    BoxCollider& a = Box("a", {0, 0, 0}, {1, 1, 1});
    BoxCollider& b = Box("b", {0, 0, 0.2f}, {1, 1, 1});
    world.Step(1.0 / 60);
    ASSERT_EQ(contacts->log.size(), 2u);
    a.SetEnabled(false);
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log.back(), "exit a");
    world.Destroy(&b.gameObject());
    world.Step(1.0 / 60);  // end of this frame destroys it
    EXPECT_EQ(contacts->log.back(), "exit b");
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log.size(), 4u);
    a.SetEnabled(true);
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log.back(), "enter a");
}

// A collider resized or re-centred in place (as Grid::RefreshCollider does)
// is seen at its new extent in the next step, on a static box and on the mover.
TEST_F(PhysicsTest, ChangingCenterOrSizeTakesEffectAtTheNextStep) {
    BoxCollider& wall = Box("wall", {0, 0, 3}, {1, 1, 1});
    world.Step(1.0 / 60);
    ASSERT_TRUE(contacts->log.empty());
    wall.SetSize({1, 1, 6});
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log, (std::vector<std::string>{"enter wall"}));
    wall.SetCenter({0, 5, 0});
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log, (std::vector<std::string>{"enter wall", "exit wall"}));

    contacts->log.clear();
    BoxCollider& roleBox = *role->GetComponent<BoxCollider>();
    roleBox.SetCenter({0, 0, 2.5f});
    world.Step(1.0 / 60);
    EXPECT_TRUE(contacts->log.empty());
    roleBox.SetCenter({0, 5, 2.5f});
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log, (std::vector<std::string>{"enter wall"}));
}

// Only colliders whose object changed are brought up to date each step; a
// change reached through a parent, or a layer change, must still be seen.
TEST_F(PhysicsTest, ColliderMovedThroughItsParentOrChangingLayerIsSeenAtTheNextStep) {
    GameObject& arm = world.CreateObject("arm");
    arm.SetPosition({5, 0, 0});
    GameObject& tip = world.CreateObject("tip", &arm);
    tip.AddComponent<BoxCollider>().size = {1, 1, 1};
    for (int i = 0; i < 20; ++i) Box("far", {0, 0, 50.0f + static_cast<float>(i)}, {1, 1, 1});
    world.Step(1.0 / 60);
    EXPECT_TRUE(contacts->log.empty());

    arm.SetPosition({0, 0, 0});  // the collider's own object never moves itself
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log, (std::vector<std::string>{"enter tip"}));

    // A layer change keeps an overlap that goes on: nothing is reported.
    contacts->log.clear();
    tip.SetLayer(3);
    world.Step(1.0 / 60);
    EXPECT_TRUE(contacts->log.empty());
    arm.SetParent(nullptr);
    tip.SetParent(nullptr);
    tip.SetPosition({0, 0, 40});
    world.Step(1.0 / 60);
    EXPECT_EQ(contacts->log, (std::vector<std::string>{"exit tip"}));
}
