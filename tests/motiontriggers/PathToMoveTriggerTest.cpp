// Path-to-move trigger: the world samples it hands the role, the save-time
// cache rule, and repeated contacts.
#include <gtest/gtest.h>

#include <vector>

#include "motiontriggers/TriggerLevel.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"

namespace {

// k straight cubic segments along local z, one unit each.
std::vector<Vec3> StraightSegments(int k) {
    // Neighbouring segments share an end point, so k segments need 3k + 1 control points: k = 2
    // gives 7, and k = 0 leaves the single starting point. The point at z + 1 closes segment i and
    // also opens segment i + 1.
    std::vector<Vec3> p{{0, 0, 0}};
    for (int i = 0; i < k; ++i) {
        float z = static_cast<float>(i);
        p.insert(p.end(), {{0, 0, z + 0.25f}, {0, 0, z + 0.75f}, {0, 0, z + 1}});
    }
    return p;
}

using PathToMoveTriggerTest = TriggerLevel;

}  // namespace

TEST_F(PathToMoveTriggerTest, DefaultTriggerAtTheOriginHandsTheRoleTheHump) {
    TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path");
    InitLevel();
    Touch(t);
    EXPECT_EQ(role->m_state, BaseRole::State::PathToMove);
    ASSERT_EQ(role->pathStarts, 1);
    const std::vector<Vec3>& path = role->startedPaths[0].bezierPositions;
    // The untouched record samples its curve in 20 steps, and the starting point makes 21. Index
    // 10 is therefore the halfway sample, where the hump is highest.
    ASSERT_EQ(path.size(), 21u);
    EXPECT_TRUE(Near(path.front(), {0, 0, 0}));
    EXPECT_TRUE(Near(path[10], {0, 0.75f, 0.5f}));
    EXPECT_TRUE(Near(path.back(), {0, 0, 1}));
    // Checks every sample against the height of the middle one, so a curve that overshoots
    // anywhere else fails too. The small margin absorbs float rounding.
    for (const Vec3& p : path) EXPECT_LE(p.y, 0.75f + 1e-5f);
    EXPECT_FALSE(role->m_rolePathToMoveData.isLookAt);
}

TEST_F(PathToMoveTriggerTest, CurveFollowsTheTriggersPlacement) {
    struct Case {
        const char* name;
        Vec3 position, euler, scale;
        Vec3 first, top, last;
    };
    // The expected points are the local samples (0, 0, 0), (0, 0.75, 0.5) and (0, 0, 1) put
    // through scale, rotation and position. With z stretched by 10 at z = 50 the top lands at 50 +
    // 0.5 * 10 = 55. A quarter turn about y sends local z to world x, so the top becomes (0.5, 1 +
    // 0.75, 0).
    const std::vector<Case> cases = {
        {"moved and stretched along z", {2, 0, 50}, {0, 0, 0}, {1, 1, 10}, {2, 0, 50}, {2, 0.75f, 55}, {2, 0, 60}},
        {"turned 90 degrees about y", {0, 1, 0}, {0, 90, 0}, {1, 1, 1}, {0, 1, 0}, {0.5f, 1.75f, 0}, {1, 1, 0}},
        {"scaled up twice", {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {0, 1.5f, 1}, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path", c.position);
        t.transform().SetLocalEulerAngles(c.euler);
        t.transform().SetLocalScale(c.scale);
        // Sampling needs neither an initialised level nor a contact; it reads the settings and the
        // current transform.
        const std::vector<Vec3> path = t.MathBezierPositions();
        ASSERT_EQ(path.size(), 21u) << c.name;
        EXPECT_TRUE(Near(path.front(), c.first)) << c.name;
        EXPECT_TRUE(Near(path[10], c.top)) << c.name;
        EXPECT_TRUE(Near(path.back(), c.last)) << c.name;
    }
}

TEST_F(PathToMoveTriggerTest, WriteCachesTheWorldSamplesAndContactUsesThemAfterAMove) {
    TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path", {2, 0, 50});
    // Write returns a pointer to the trigger's own record, not to a copy, and fills the sample
    // cache in that record on the way.
    ReadOrWrite::Record r = t.Write();
    EXPECT_EQ(r.record, &t.m_data);
    EXPECT_EQ(r.type, &TriggerBoxPathToMoveByRole::Data::Reflect());
    ASSERT_TRUE(t.m_data.pathToMove->bezierPositions.has_value());
    // Taken by value because the second Write below replaces the cache, and the checks in between
    // need the old samples.
    const std::vector<Vec3> cached = *t.m_data.pathToMove->bezierPositions;
    ASSERT_EQ(cached.size(), 21u);
    EXPECT_TRUE(Near(cached.front(), {2, 0, 50}));

    t.transform().SetPosition({0, 0, 500});  // the cache is refreshed only by the next Write
    Touch(t);
    ASSERT_EQ(role->pathStarts, 1);
    // Compared exactly, without a tolerance: the cached samples reach the role unchanged even
    // though the trigger now stands 450 units further on.
    EXPECT_EQ(role->startedPaths[0].bezierPositions, cached);
    EXPECT_EQ(*t.m_data.pathToMove->bezierPositions, cached) << "the trigger never clears its cache";

    t.Write();
    EXPECT_TRUE(Near(t.m_data.pathToMove->bezierPositions->front(), {0, 0, 500}));
}

TEST_F(PathToMoveTriggerTest, OnlyPathsOfFewerThan500SamplesAreCached) {
    struct Case {
        int segments, smooth;
        std::size_t samples;
        bool cached;
    };
    // A path has segments * smooth + 1 samples. 24 * 20 + 1 = 481 is cached and 25 * 20 + 1 = 501
    // is not; 1 * 498 + 1 = 499 and 1 * 499 + 1 = 500 pin the limit itself, which is already too
    // long. The limit counts samples, so a single finely divided segment can exceed it.
    const std::vector<Case> cases = {
        {24, 20, 481, true}, {25, 20, 501, false}, {1, 498, 499, true}, {1, 499, 500, false}, {2, 20, 41, true},
    };
    for (const Case& c : cases) {
        TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path", {0, 0, 10});
        t.m_data.pathToMove->positions = StraightSegments(c.segments);
        t.m_data.pathToMove->smooth = c.smooth;
        // A recognisable old cache. For a path that is too long, Write must leave it exactly as it
        // was, neither emptied nor replaced.
        const std::vector<Vec3> before{{9, 9, 9}};
        t.m_data.pathToMove->bezierPositions = before;
        t.Write();
        if (c.cached) {
            EXPECT_EQ(t.m_data.pathToMove->bezierPositions->size(), c.samples) << c.segments << "x" << c.smooth;
        } else {
            EXPECT_EQ(*t.m_data.pathToMove->bezierPositions, before) << c.segments << "x" << c.smooth;
        }
    }
}

TEST_F(PathToMoveTriggerTest, UncachedLongPathIsSampledAtContact) {
    TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path", {0, 0, 10});
    t.m_data.pathToMove->positions = StraightSegments(25);
    t.Write();
    // The cache is present but empty, which contact treats as having no samples, so it computes
    // them itself.
    ASSERT_TRUE(t.m_data.pathToMove->bezierPositions->empty());
    t.transform().SetPosition({0, 0, 30});
    Touch(t);
    ASSERT_EQ(role->pathStarts, 1);
    const std::vector<Vec3>& path = role->startedPaths[0].bezierPositions;
    ASSERT_EQ(path.size(), 501u);
    EXPECT_TRUE(Near(path.front(), {0, 0, 30})) << "sampled where the trigger is at contact";
    // The trigger stands at z = 30 and the 25 unit segments add 25, giving 55. Had the samples
    // been taken during Write, the path would end at 35.
    EXPECT_TRUE(Near(path.back(), {0, 0, 55}));
    EXPECT_TRUE(t.m_data.pathToMove->bezierPositions->empty()) << "contact does not fill the cache";
}

TEST_F(PathToMoveTriggerTest, EachContactHandsOverAFreshRecordAndAsksForAPathMove) {
    TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path");
    t.m_data.pathToMove->isLookAt = true;
    // No InitLevel here: handing over the path depends only on the record, the transform and the
    // running controller.
    Touch(t);
    ASSERT_EQ(role->m_state, BaseRole::State::PathToMove);
    EXPECT_TRUE(role->m_rolePathToMoveData.isLookAt);
    // What the role did with the first record must not leak into the second.
    role->m_rolePathToMoveData.bezierPositions.clear();
    role->m_rolePathToMoveData.isLookAt = false;
    // Leaves the path state first, so that the second contact is a real change of state and the
    // role's start hook runs again.
    role->SwitchState(BaseRole::State::Move);
    Touch(t);
    EXPECT_EQ(role->pathStarts, 2);
    EXPECT_EQ(role->m_rolePathToMoveData.bezierPositions.size(), 21u);
    EXPECT_TRUE(role->m_rolePathToMoveData.isLookAt);
}

TEST_F(PathToMoveTriggerTest, ContactIgnoresWhichColliderWasTouched) {
    TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path");
    GameObject& other = Object("Other");
    BoxCollider& foreign = other.AddComponent<BoxCollider>();
    // Calls the handler directly, since Touch would pick the trigger's own box. This collider
    // belongs to an unrelated object, and the path must still start.
    t.OnTriggerEnterForRole(foreign);
    EXPECT_EQ(role->pathStarts, 1);
}

TEST_F(PathToMoveTriggerTest, RecordWithoutAPathLeavesTheRoleAloneWithAWarning) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each one
        // damages the record of a newly made trigger, so the cases do not add up.
        void (*breakRecord)(TriggerBoxPathToMoveByRole::Data&);
    };
    const std::vector<Case> cases = {
        {"no pathToMove", [](TriggerBoxPathToMoveByRole::Data& d) { d.pathToMove.reset(); }},
        {"no positions", [](TriggerBoxPathToMoveByRole::Data& d) { d.pathToMove->positions.reset(); }},
        {"empty positions", [](TriggerBoxPathToMoveByRole::Data& d) { d.pathToMove->positions->clear(); }},
    };
    for (const Case& c : cases) {
        // All cases log the same text, so without clearing, the warning of one case would satisfy
        // the check of the next.
        log.Clear();
        TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Broken");
        c.breakRecord(t.m_data);
        // Write must cope with the broken record as well: it still returns the record, only
        // without samples to store.
        EXPECT_EQ(t.Write().record, &t.m_data) << c.name;
        EXPECT_TRUE(t.MathBezierPositions().empty()) << c.name;
        Touch(t);
        EXPECT_EQ(role->pathStarts, 0) << c.name;
        EXPECT_EQ(role->m_state, BaseRole::State::Null) << c.name;
        EXPECT_TRUE(log.Contains("TriggerBoxPathToMoveByRole Broken: no path in its settings, the role is not carried"))
            << c.name;
    }
}

TEST_F(PathToMoveTriggerTest, WithNoLevelRunningContactDoesNothing) {
    TriggerBoxPathToMoveByRole& t = Trigger<TriggerBoxPathToMoveByRole>("Path");
    // The role and the map still exist; only the published controller is withdrawn. Contact has to
    // check for it before going on to the role.
    GameController::Instance.Reset();
    Touch(t);
    EXPECT_EQ(role->pathStarts, 0);
}
