// Drawing between fixed steps: an object that moved in the last step is drawn
// blended from where it stood before it; one that stood still, or was placed
// between steps, is drawn where it is.
#include <gtest/gtest.h>

#include "platform/World.h"

namespace {
struct Mover : Component {
    Vec3 step{0, 0, 1};
    float turn = 0;
    void Update() override {
        transform().Translate(step);
        if (turn != 0) transform().SetLocalRotation(transform().localRotation() * Quat::Euler(0, turn, 0));
    }
};
}  // namespace

TEST(Interpolation, ObjectsMovedInTheLastStepAreDrawnBetweenItsTwoPoses) {
    World world;
    GameObject& runner = world.CreateObject("runner");
    auto& m = runner.AddComponent<Mover>();
    m.turn = 90;
    GameObject& child = world.CreateObject("child", &runner);
    child.SetLocalPosition({1, 0, 0});
    GameObject& still = world.CreateObject("still");
    still.SetPosition({5, 5, 5});

    world.Step();
    const Vec3 childBefore = child.position();
    world.Step();  // the runner went from z 1 to z 2, turning 90° more
    EXPECT_EQ(runner.InterpolatedPosition(0.25f), (Vec3{0, 0, 1.25f}));
    EXPECT_EQ(runner.InterpolatedPosition(1), runner.position());
    Vec3 halfTurn = runner.InterpolatedRotation(0.5f) * Vec3::Forward();
    EXPECT_TRUE(Vec3::Approx(halfTurn, Quat::Euler(0, 135, 0) * Vec3::Forward())) << halfTurn.x << " " << halfTurn.z;
    // The child moves with its parent: blended in world space too.
    Vec3 c = child.InterpolatedMatrix(0.5f).MultiplyPoint3x4({0, 0, 0});
    EXPECT_TRUE(Vec3::Approx(c, (childBefore + child.position()) * 0.5f));
    EXPECT_FALSE(Vec3::Approx(childBefore, child.position()));
    EXPECT_EQ(still.InterpolatedPosition(0.5f), (Vec3{5, 5, 5}));

    // Put somewhere between steps (a reset, a test): drawn there at once.
    runner.SetPosition({0, 0, 40});
    EXPECT_EQ(runner.InterpolatedPosition(0.1f), (Vec3{0, 0, 40}));
}

TEST(Interpolation, TheFrameDrawsAtTheClocksAlpha) {
    World world;
    float alpha = -1;
    world.onRender = [&](World& w) { alpha = w.renderAlpha(); };
    world.clock().Restart(0);
    world.Frame(1.5 * StepClock::kStep);
    EXPECT_NEAR(alpha, 0.5f, 1e-4f);
    world.Frame(2 * StepClock::kStep);
    EXPECT_NEAR(alpha, 0, 1e-4f);
}
