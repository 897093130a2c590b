// Paw trigger: waits at its start line, closes and carries on contact, keeps
// level with the role, opens at the end line; each child may be missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motiontriggers/TriggerLevel.h"
#include "platform/anim/Animator.h"
#include "play/triggers/TriggerBoxPaw.h"

namespace {

// The paw's animator states record which triggers were taken: "close" from
// anywhere, "open" once from "closed" and, if fired again, from "opened".
void AddPawAnimator(GameObject& model) {
    Animator& a = model.AddComponent<Animator>();
    a.states = {{"waiting", ""}, {"closed", ""}, {"opened", ""}, {"openedTwice", ""}};
    // No transition leaves "waiting" on "open", so a paw that opens without having closed would
    // stay visibly in "waiting". The extra "openedTwice" state exposes a second "open" that would
    // otherwise go unnoticed.
    a.transitions = {{"", "close", "closed"}, {"closed", "open", "opened"}, {"opened", "open", "openedTwice"}};
    a.Play("waiting");
}

// Says which children PlacePaw builds; the default is a complete paw. The animator and the paw
// object live on or under the model, so without a model their flags have no effect.
struct PawParts {
    bool model = true;
    bool animator = true;
    bool paw = true;
    bool collider = true;
    bool pawY = true;
};

class PawTriggerTest : public TriggerLevel {
protected:
    // Builds the trigger with the chosen children and records each in the fixture. The paw and the
    // collider start at z = 7 and z = 9, well away from the start line, so that their move there
    // during initialisation shows. Fixture pointers of parts left out are not touched, so a second
    // call in one test must clear them first.
    TriggerBoxPaw& PlacePaw(PawParts parts = {}, Vec3 position = {}) {
        TriggerBoxPaw& t = Trigger<TriggerBoxPaw>("Paw", position);
        GameObject& g = t.gameObject();
        if (parts.model) {
            model = &Object("model", &g);
            if (parts.animator) {
                AddPawAnimator(*model);
                animator = model->GetComponent<Animator>();
            }
            if (parts.paw) paw = &Object("paw", model, {1, 2, 7});
        }
        if (parts.collider) {
            collider = &Object("collider", &g, {-1, 0.5f, 9});
            collider->AddComponent<BoxCollider>();
        }
        if (parts.pawY) pawY = &Object("PawY", &g);
        return t;
    }
    std::string AnimState() const { return animator ? animator->currentState() : "(none)"; }

    GameObject* model = nullptr;
    Animator* animator = nullptr;
    GameObject* paw = nullptr;
    GameObject* collider = nullptr;
    GameObject* pawY = nullptr;
};

}  // namespace

TEST_F(PawTriggerTest, DefaultPawCarriesTheRoleFromStartLineToEndLineAndOpensOnce) {
    TriggerBoxPaw& t = PlacePaw();
    InitLevel();
    EXPECT_EQ(t.m_paw.Get(), paw);
    EXPECT_EQ(t.m_animator.Get(), animator);
    EXPECT_EQ(t.m_collider.Get(), collider);
    EXPECT_EQ(t.m_pawY.Get(), pawY);
    // Initialisation changes only z, from 7 to the start line at -3; x and y stay where the scene
    // put them. The same holds for the collider object.
    EXPECT_EQ(paw->position(), (Vec3{1, 2, -3}));
    EXPECT_EQ(collider->position(), (Vec3{-1, 0.5f, -3}));
    EXPECT_TRUE(collider->activeSelf());
    EXPECT_FALSE(t.m_move);

    RunTo(-5);  // waiting: the paw does not follow yet
    EXPECT_EQ(paw->position().z, -3);

    Touch(t);
    EXPECT_EQ(AnimState(), "closed");
    EXPECT_FALSE(collider->activeSelf());
    EXPECT_TRUE(t.m_move);
    EXPECT_EQ(role->m_state, BaseRole::State::PathToMove);
    ASSERT_EQ(role->pathStarts, 1);
    EXPECT_EQ(role->startedPaths[0].bezierPositions.size(), 41u);

    // These positions all lie between the lines at -3 and 3. RunTo keeps the player at height 10,
    // so the unchanged x and y also show that the paw copies nothing but z.
    for (float z : {-2.5f, -1.0f, 0.0f, 1.5f, 2.9f}) {
        RunTo(z);
        EXPECT_EQ(paw->position(), (Vec3{1, 2, z})) << "role at " << z;
        EXPECT_EQ(AnimState(), "closed");
    }
    // The frame jumps from 2.9 to 3.2, past the end line. The paw must be set on the line itself,
    // not left at 2.9 or carried on to 3.2.
    RunTo(3.2f);
    EXPECT_EQ(paw->position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(AnimState(), "opened");
    EXPECT_FALSE(t.m_move);
    // More frames beyond the line: a trigger that still carried would drag the paw along, and a
    // repeated "open" would end in "openedTwice".
    RunTo(6);
    RunTo(9);
    EXPECT_EQ(paw->position(), (Vec3{1, 2, 3})) << "released: the paw stays at the end line";
    EXPECT_EQ(AnimState(), "opened") << "open is fired once";
    EXPECT_FALSE(collider->activeSelf());
}

TEST_F(PawTriggerTest, RoleAlreadyPastTheEndLineIsReleasedOnTheNextUpdate) {
    TriggerBoxPaw& t = PlacePaw();
    InitLevel();
    // The role stands beyond the end line at 3 before it touches the trigger. Contact only closes
    // the paw; the release is left to the next frame update, which also sets the paw on the line.
    RunTo(5);
    Touch(t);
    EXPECT_EQ(AnimState(), "closed");
    RunTo(5.1f);
    EXPECT_EQ(AnimState(), "opened");
    EXPECT_EQ(paw->position(), (Vec3{1, 2, 3}));
}

TEST_F(PawTriggerTest, LinesFollowTheTriggersPlacement) {
    // Stretched twice along z at z = 10: start line 4, end line 16.
    TriggerBoxPaw& t = PlacePaw({}, {0, 0, 10});
    t.transform().SetLocalScale({1, 1, 2});
    InitLevel();
    // The unscaled lines lie 3 before and 3 after the trigger, so a z scale of 2 at z = 10 gives
    // 10 - 3 * 2 = 4 and 10 + 3 * 2 = 16.
    EXPECT_FLOAT_EQ(paw->position().z, 4);
    EXPECT_FLOAT_EQ(collider->position().z, 4);
    Touch(t);
    RunTo(15);
    EXPECT_FLOAT_EQ(paw->position().z, 15);
    EXPECT_EQ(AnimState(), "closed");
    // Landing exactly on the end line already counts as reaching it.
    RunTo(16);
    EXPECT_FLOAT_EQ(paw->position().z, 16);
    EXPECT_EQ(AnimState(), "opened");
}

TEST_F(PawTriggerTest, RestartWhileCarryingReturnsToWaiting) {
    TriggerBoxPaw& t = PlacePaw();
    InitLevel();
    Touch(t);
    RunTo(1);
    ASSERT_EQ(paw->position().z, 1);
    ResetLevel();
    EXPECT_EQ(paw->position(), (Vec3{1, 2, -3}));
    EXPECT_TRUE(collider->activeSelf());
    EXPECT_FALSE(t.m_move);
    // Position 2 lies between the lines, so a carrying flag that survived the reset would pull the
    // paw here.
    RunTo(2);
    EXPECT_EQ(paw->position().z, -3) << "waiting again until the next contact";
    // The next attempt plays the same way.
    Touch(t);
    RunTo(2);
    EXPECT_EQ(paw->position().z, 2);
}

TEST_F(PawTriggerTest, RefreshSwitchesTheColliderObjectOnBeforeTheLevelCollectsColliders) {
    TriggerBoxPaw& t = PlacePaw();
    InitLevel();
    BoxCollider* box = collider->GetComponent<BoxCollider>();
    EXPECT_EQ(mapController->FindElementByColliderID(box->GetInstanceID()), &t);
    Touch(t);
    // Refreshes the trigger on its own first, to show that this step, not the later
    // initialisation, switches the object on. The map's refresh then runs over the same trigger
    // again, which must do no harm.
    t.OnRefresh();
    EXPECT_TRUE(collider->activeSelf());
    mapController->OnRefresh();
    // Initialisation collects the colliders anew, so the lookup by collider ID holds only if the
    // object was switched on before this call.
    mapController->OnInit();
    EXPECT_EQ(mapController->FindElementByColliderID(box->GetInstanceID()), &t)
        << "the reset level still knows the paw's collider";
}

TEST_F(PawTriggerTest, ContactAgainWhileCarryingOrReleasedClosesAndCarriesAgain) {
    TriggerBoxPaw& t = PlacePaw();
    InitLevel();
    Touch(t);
    RunTo(0);
    // Puts the role back into plain running, so that the next contact starts a new path move and
    // pathStarts can count it.
    role->SwitchState(BaseRole::State::Move);
    Touch(t);  // while carrying
    EXPECT_EQ(role->pathStarts, 2);
    RunTo(4);
    ASSERT_EQ(AnimState(), "opened");
    animator->Play("waiting");
    role->SwitchState(BaseRole::State::Move);
    Touch(t);  // after release
    EXPECT_EQ(AnimState(), "closed");
    EXPECT_TRUE(t.m_move);
    EXPECT_EQ(role->pathStarts, 3);
    // The role was already at 4, past the end line at 3, when it touched the trigger, so the first
    // update after that contact opens the paw again.
    RunTo(5);
    EXPECT_EQ(AnimState(), "opened");
}

TEST_F(PawTriggerTest, MissingChildrenAreToleratedOneByOne) {
    struct Case {
        const char* name;
        PawParts parts;
    };
    const std::vector<Case> cases = {
        {"no model", {.model = false}},        {"model without animator", {.animator = false}},
        {"model without paw", {.paw = false}}, {"no collider", {.collider = false}},
        {"no PawY", {.pawY = false}},          {"nothing", {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // PlacePaw assigns only the parts it builds, so a pointer left over from the previous pass
        // would make a missing part look present.
        model = paw = collider = pawY = nullptr;
        animator = nullptr;
        TriggerBoxPaw& t = PlacePaw(c.parts);
        // Every trigger in this world is reset; the earlier cases' are gone.
        InitLevel();
        // The fixture pointer is null for a part left out, so the same comparison checks both a
        // child that was found and a reference left empty.
        EXPECT_EQ(t.m_paw.Get(), paw) << c.name;
        EXPECT_EQ(t.m_animator.Get(), animator) << c.name;
        EXPECT_EQ(t.m_collider.Get(), collider) << c.name;
        EXPECT_EQ(t.m_pawY.Get(), pawY) << c.name;
        if (paw) {
            EXPECT_EQ(paw->position().z, -3) << c.name;
        }
        if (collider) {
            EXPECT_EQ(collider->position().z, -3) << c.name;
        }

        // The role outlives the cases and its counter keeps growing, so each case compares against
        // the value it started with.
        const int startsBefore = role->pathStarts;
        role->SwitchState(BaseRole::State::Move);
        // Works without the "collider" child too, because Trigger puts a box on the trigger's own
        // object.
        Touch(t);
        EXPECT_EQ(role->pathStarts, startsBefore + 1) << c.name << ": the role is carried whatever is missing";
        EXPECT_TRUE(t.m_move) << c.name;
        if (collider) {
            EXPECT_FALSE(collider->activeSelf()) << c.name;
        }
        if (animator) {
            EXPECT_EQ(AnimState(), "closed") << c.name;
        }
        RunTo(1);
        if (paw) {
            EXPECT_EQ(paw->position().z, 1) << c.name;
        }
        RunTo(3);
        if (animator) {
            // The release is tied to the paw object reaching the end line. Without one, "open" is
            // not fired and the trigger goes on carrying, which is why m_move is expected to equal
            // !paw.
            EXPECT_EQ(AnimState(), paw ? "opened" : "closed") << c.name << ": no paw, no release";
        }
        EXPECT_EQ(t.m_move, !paw) << c.name;
        t.OnRefresh();
        if (collider) {
            EXPECT_TRUE(collider->activeSelf()) << c.name;
        }

        // Removes this case's trigger before the next InitLevel, which would otherwise initialise
        // it along with the new one.
        world.Destroy(&t.gameObject());
        world.FlushDestroyed();
    }
}

TEST_F(PawTriggerTest, ReferencesSetInTheSceneAreKeptWhenTheirChildIsMissing) {
    TriggerBoxPaw& t = PlacePaw({.model = false, .collider = false});
    GameObject& hand = Object("Hand", nullptr, {4, 4, 40});
    GameObject& gate = Object("Gate", nullptr, {5, 5, 50});
    GameObject& arm = Object("Arm");
    AddPawAnimator(arm);
    // Assigned before InitLevel, whose search for children must leave these references alone when
    // it finds neither a model nor a collider child. They are then used like children: placed on
    // the start line, switched off and closed.
    t.m_paw.Reset(&hand);
    t.m_collider.Reset(&gate);
    t.m_animator.Reset(arm.GetComponent<Animator>());
    InitLevel();
    EXPECT_EQ(hand.position(), (Vec3{4, 4, -3}));
    EXPECT_EQ(gate.position(), (Vec3{5, 5, -3}));
    Touch(t);
    EXPECT_FALSE(gate.activeSelf());
    EXPECT_EQ(arm.GetComponent<Animator>()->currentState(), "closed");
}

TEST_F(PawTriggerTest, ModelWithoutAnimatorClearsAnAnimatorSetInTheScene) {
    // Here the model exists, so its animator is looked up and the empty result replaces the
    // scene's reference. Only a missing model keeps that reference, as in the test before.
    TriggerBoxPaw& t = PlacePaw({.animator = false});
    GameObject& arm = Object("Arm");
    AddPawAnimator(arm);
    t.m_animator.Reset(arm.GetComponent<Animator>());
    InitLevel();
    EXPECT_FALSE(t.m_animator);
}

TEST_F(PawTriggerTest, WriteCachesThePathLikeThePathToMoveTrigger) {
    TriggerBoxPaw& t = PlacePaw({}, {0, 0, 20});
    EXPECT_EQ(t.Write().record, &t.m_data);
    ASSERT_TRUE(t.m_data.pathToMove->bezierPositions.has_value());
    const std::vector<Vec3>& cache = *t.m_data.pathToMove->bezierPositions;
    ASSERT_EQ(cache.size(), 41u);
    // The trigger stands at z = 20, so the path begins 4 units before it and ends 6.1 units after
    // it, dropping from y = -2 to y = -5.3.
    EXPECT_EQ(cache.front(), (Vec3{0, -2, 16}));
    EXPECT_NEAR(cache.back().y, -5.3f, 1e-5f);
    EXPECT_NEAR(cache.back().z, 26.1f, 1e-4f);
    // Sampling again from the same placement must repeat the cached values exactly, since nothing
    // has moved since Write.
    EXPECT_EQ(t.MathBezierPositions(), cache);
    Touch(t);
    ASSERT_EQ(role->pathStarts, 1);
    EXPECT_EQ(role->startedPaths[0].bezierPositions, cache);
}

TEST_F(PawTriggerTest, RoleRunsIntoThePawThroughThePhysicsStep) {
    TriggerBoxPaw& t = PlacePaw();
    // The other tests call the contact handler by hand. This one gives the role a body and a box
    // so that the physics step itself finds the overlap and reports it.
    role->gameObject().AddComponent<Rigidbody>();
    role->gameObject().AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    InitLevel();
    player->transform().SetPosition({-1, 0.5f, -6});  // the collider object sits at (-1, 0.5, -3)
    world.Step(1.0 / 60);
    EXPECT_EQ(AnimState(), "waiting");
    // Moves the role's box onto the child collider, which initialisation brought from z = 9 to the
    // start line. The paw closing here shows that a contact with the child's collider reaches the
    // trigger on its parent.
    player->transform().SetPosition({-1, 0.5f, -3});
    world.Step(1.0 / 60);
    EXPECT_EQ(AnimState(), "closed");
    EXPECT_FALSE(collider->activeSelf());
    EXPECT_EQ(role->pathStarts, 1);
    EXPECT_TRUE(t.m_move);
}
