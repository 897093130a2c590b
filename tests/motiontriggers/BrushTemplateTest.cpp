// The shipped brush templates of the motion triggers: each loads, carries
// its trigger with the brush id, and plays its default record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "motiontriggers/TriggerLevel.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/fx/ParticleSystem.h"
#include "play/triggers/TriggerBoxMove.h"
#include "play/triggers/TriggerBoxPaw.h"
#include "play/triggers/TriggerBoxPlayAnimation.h"
#include "play/triggers/TriggerBoxRotation.h"

namespace {

// Points the global content root at the shipped content for one test and restores the earlier root
// afterwards, so other tests in the same process keep theirs.
class BrushTemplateTest : public TriggerLevel {
protected:
    // The old root is saved in the initialiser list, before the body replaces it.
    BrushTemplateTest() : m_previousRoot(Resources::ContentRoot()) { Resources::SetContentRoot(HOPBEAT_CONTENT_DIR); }
    ~BrushTemplateTest() override { Resources::SetContentRoot(m_previousRoot); }

    // Instantiates a template, moves it and returns its trigger. The tests call it before
    // InitLevel, so the trigger is in place when the level initialises.
    template <class T>
    T& Place(const std::string& path, Vec3 position, int brushId) {
        GameObject* g = SceneFile::InstantiateTemplate(world, path);
        EXPECT_NE(g, nullptr) << path;
        // ASSERT macros need a void function, and there is no object to return a reference to, so
        // an exception ends the test.
        if (!g) throw std::runtime_error("no template " + path);
        g->SetPosition(position);
        T* t = g->GetComponent<T>();
        EXPECT_NE(t, nullptr) << path;
        if (!t) throw std::runtime_error("no trigger in " + path);
        EXPECT_EQ(t->m_id, brushId) << path;
        EXPECT_EQ(g->layer(), 11) << path << ": trigger layer";
        return *t;
    }

private:
    std::filesystem::path m_previousRoot;
};

}  // namespace

TEST_F(BrushTemplateTest, MoveSlidesItsModel) {
    auto& t = Place<TriggerBoxMove>("Brush/TriggerBox/TriggerBoxMove", {0, 0, 30}, 5);
    InitLevel();
    ASSERT_TRUE(t.m_moveObj);
    EXPECT_EQ(t.m_moveObj->localPosition(), (Vec3{0, 0, -10}));
    // Level with the trigger the distance is 0, the middle of a slide from -10 to 10, so the model
    // sits at its local origin.
    RunTo(30);
    EXPECT_EQ(t.m_moveObj->localPosition(), (Vec3{0, 0, 0}));
}

TEST_F(BrushTemplateTest, RotationTurnsItsModel) {
    auto& t = Place<TriggerBoxRotation>("Brush/TriggerBox/TriggerBoxRotation", {0, 0, 30}, 6);
    InitLevel();
    ASSERT_TRUE(t.m_rotateTarget);
    // Ten units past the trigger is the end of the turn, which leaves the model at 10 degrees
    // about z.
    RunTo(40);
    EXPECT_NEAR(t.m_rotateTarget->localEulerAngles().z, 10, 1e-3f);
}

TEST_F(BrushTemplateTest, PlayAnim01PlaysItsEffectAtInitAndItsClipOnTheWay) {
    auto& t = Place<TriggerBoxPlayAnimation>("Brush/TriggerBox/TriggerBoxPlayAnim01", {0, 0, 30}, 4);
    InitLevel();
    ASSERT_EQ(t.m_animations.size(), 1u);
    ASSERT_EQ(t.m_effects.size(), 1u);
    ASSERT_TRUE(t.m_animations[0] && t.m_effects[0]);
    EXPECT_TRUE(t.m_effects[0]->isPlaying());
    EXPECT_FALSE(t.m_animations[0]->isPlaying());
    // The clip has already started 10 units before the trigger at z 30.
    RunTo(20);
    EXPECT_TRUE(t.m_animations[0]->IsPlaying("anim01"));
    EXPECT_NE(t.gameObject().GetComponentInChildren<BoxCollider>(), nullptr) << "contact needs a collider";
}

TEST_F(BrushTemplateTest, PawClosesCarriesAndOpens) {
    auto& t = Place<TriggerBoxPaw>("Brush/TriggerBox/TriggerBoxPaw", {0, 2, 30}, 9);
    InitLevel();
    ASSERT_TRUE(t.m_paw && t.m_animator && t.m_collider && t.m_pawY);
    // The paw and its collider wait 3 units before the trigger: 30 - 3 = 27.
    EXPECT_FLOAT_EQ(t.m_paw->position().z, 27);
    EXPECT_FLOAT_EQ(t.m_collider->position().z, 27);
    EXPECT_EQ(t.m_animator->currentState(), "open");
    Touch(t);
    EXPECT_EQ(t.m_animator->currentState(), "close");
    EXPECT_EQ(role->startedPaths.at(0).bezierPositions.size(), 41u);
    // Once touched, the paw keeps level with the player until it opens at 33, 3 units past the
    // trigger.
    RunTo(30);
    EXPECT_FLOAT_EQ(t.m_paw->position().z, 30);
    RunTo(33);
    EXPECT_EQ(t.m_animator->currentState(), "open");
    EXPECT_FLOAT_EQ(t.m_paw->position().z, 33);
}
