/*
 * Small hand-made scenes pin down which contact changes a collision world reports and in what
 * order. The fixture starts with one mover, and a test adds colliders, changes something, calls
 * Step and compares the complete list of text lines, so a missing, extra or misplaced report
 * fails. A step reports only what changed since the step before, so each expectation builds on the
 * earlier steps of its test and the calls cannot be reordered. Boxes that merely touch do not
 * overlap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/physics/CollisionWorld.h"

namespace {
using Kind = CollisionWorld::Kind;
using Handle = CollisionWorld::Handle;
using Lines = std::vector<std::string>;

// Two default cubes at the same x and y overlap only while their centers are less than 1 apart
// along z, which is the sum to check in the tests below.
OrientedBox Cube(Vec3 center, float half = 0.5f) { return {center, Quat::Identity(), {half, half, half}}; }

// Reports as "<mover data> begin|end <collider data>", which reads well in
// expectations.
Lines Text(const std::vector<CollisionWorld::Report>& reports) {
    // Handles are left out, so objects can be told apart in the expectations only by the data they
    // were added with.
    Lines out;
    for (const auto& r : reports) {
        bool begin = r.contact == CollisionWorld::Contact::Begin;
        out.push_back(std::to_string(r.moverData) + (begin ? " begin " : " end ") + std::to_string(r.otherData));
    }
    return out;
}

class CollisionWorldTest : public ::testing::Test {
protected:
    // Calling this consumes the pending changes: a second call with nothing moved in between
    // yields no lines.
    Lines Step(CollisionWorld::Search search = CollisionWorld::Search::ZGrid) { return Text(world.Step(search)); }
    Handle Collider(Vec3 center, std::uint64_t data, Kind kind = Kind::Static, int layer = 9) {
        return world.Add(Cube(center), kind, layer, data);
    }

    // Must be declared before role, whose initializer already adds to the world.
    CollisionWorld world;
    // Carries data 1 and waits at z = -10, so a scene near the origin starts without contact until
    // the test moves it.
    Handle role = world.Add(Cube({0, 0, -10}), Kind::Mover, 12, 1);
};

// The centers are 15, then 0.5, 0.2 and 2 apart, so the contact begins at 0.5, holds at 0.2 and is
// over at 2.
TEST_F(CollisionWorldTest, ReportsEnterOnceStayQuietAndExitOnce) {
    Collider({0, 0, 5}, 10);
    EXPECT_EQ(Step(), Lines{});
    world.Update(role, Cube({0, 0, 4.5f}));
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    world.Update(role, Cube({0, 0, 5.2f}));
    EXPECT_EQ(Step(), Lines{});
    EXPECT_EQ(Step(), Lines{});
    world.Update(role, Cube({0, 0, 7}));
    EXPECT_EQ(Step(), Lines{"1 end 10"});
    EXPECT_EQ(Step(), Lines{});
}

TEST_F(CollisionWorldTest, StandingOnATileNeedsAColliderReachingBelowTheFeet) {
    Collider({0, 0, 0}, 10);  // top face at y = 0.5
    // The feet are at 0.75 - 0.25 = 0.5, exactly on the top face, which is no overlap. Lowered by
    // 1e-4 they are inside.
    world.Update(role, {{0, 0.75f, 0}, Quat::Identity(), {0.25f, 0.25f, 0.25f}});
    EXPECT_EQ(Step(), Lines{});
    world.Update(role, {{0, 0.75f - 1e-4f, 0}, Quat::Identity(), {0.25f, 0.25f, 0.25f}});
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
}

// The tile is put right where the mover already waits, so switching it is all that starts or ends
// the contact.
TEST_F(CollisionWorldTest, DisablingEndsAndEnablingBeginsAgain) {
    Handle tile = Collider({0, 0, -10}, 10);
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    EXPECT_TRUE(world.SetEnabled(tile, false));
    EXPECT_EQ(Step(), Lines{"1 end 10"});
    EXPECT_EQ(Step(), Lines{});
    world.SetEnabled(tile, true);
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    // Only the state at the step counts.
    world.SetEnabled(tile, false);
    world.SetEnabled(tile, true);
    EXPECT_EQ(Step(), Lines{});
    // A collider added disabled is not seen until enabled.
    Handle later = world.Add(Cube({0, 0, -10}), Kind::Moving, 9, 11, false);
    EXPECT_EQ(Step(), Lines{});
    world.SetEnabled(later, true);
    EXPECT_EQ(Step(), Lines{"1 begin 11"});
}

TEST_F(CollisionWorldTest, RemovingEndsOnTheNextStepWithTheOldData) {
    Handle tile = Collider({0, 0, -10}, 10);
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    EXPECT_TRUE(world.Remove(tile));
    EXPECT_FALSE(world.Contains(tile));
    // A removed handle is refused by each of these calls with a plain false.
    EXPECT_FALSE(world.Update(tile, Cube({0, 0, 0})));
    EXPECT_FALSE(world.SetEnabled(tile, true));
    EXPECT_FALSE(world.Remove(tile));
    // The freed place is taken at once by a new collider in the same spot: the
    // old one still ends, the new one begins, ends first.
    Handle next = Collider({0, 0, -10}, 20);
    // The index is used again but the handle as a whole differs, so the old handle cannot reach
    // the new collider.
    EXPECT_EQ(next.index, tile.index);
    EXPECT_NE(next, tile);
    // If the two colliders were taken for one, the overlap would seem unbroken and this step would
    // be silent.
    EXPECT_EQ(Step(), (Lines{"1 end 10", "1 begin 20"}));
    EXPECT_EQ(Step(), Lines{});
}

TEST_F(CollisionWorldTest, MovingCollidersAreSeenWhereTheyAreAtTheStep) {
    world.Update(role, Cube({0, 0, 0}));
    Handle slider = Collider({0, 0, 40}, 10, Kind::Moving);
    EXPECT_EQ(Step(), Lines{});
    // The slider ends up close to the mover, but no step runs during the loop, so none of the
    // places on the way may be reported.
    for (float z = 40; z > 0; z -= 0.3f) world.Update(slider, Cube({0, 0, z}));  // crosses many cells
    world.Update(slider, Cube({0, 0, 0.7f}));
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    // Both go some 300 units away and end 0.5 apart. They overlapped at the last step and overlap
    // at this one, so nothing is reported.
    world.Update(slider, Cube({0, 0, -300}));
    world.Update(role, Cube({0, 0, -300.5f}));
    EXPECT_EQ(Step(), Lines{});
    // Only y changes. The slider keeps its place along z, and the exact box test has to notice
    // that the two are now apart.
    world.Update(slider, Cube({0, 5, -300}));
    EXPECT_EQ(Step(), Lines{"1 end 10"});
}

TEST_F(CollisionWorldTest, ChangedStaticCollidersAreSeenAtTheirNewPlace) {
    world.Update(role, Cube({0, 0, 0}));
    Handle tile = Collider({0, 0, 100}, 10);
    Collider({0, 0, 50}, 11);
    // This step runs with the tile still far away. The update that follows must therefore reach a
    // static collider the world has already stepped with.
    EXPECT_EQ(Step(), Lines{});
    world.Update(tile, Cube({0, 0, 0.5f}));
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    world.Update(tile, Cube({0, 0, -100}));
    EXPECT_EQ(Step(), Lines{"1 end 10"});
}

TEST_F(CollisionWorldTest, RemovedOrDisabledMoverEndsItsOverlaps) {
    Collider({0, 0, -10}, 10);
    Collider({0, 0, -10.5f}, 11);
    EXPECT_EQ(Step(), (Lines{"1 begin 10", "1 begin 11"}));
    world.SetEnabled(role, false);
    EXPECT_EQ(Step(), (Lines{"1 end 10", "1 end 11"}));
    world.SetEnabled(role, true);
    EXPECT_EQ(Step(), (Lines{"1 begin 10", "1 begin 11"}));
    world.Remove(role);
    Handle other = world.Add(Cube({0, 0, -10}), Kind::Mover, 12, 2);
    // The new mover takes the index of the removed one, yet the ends must still carry data 1 and
    // the begins data 2.
    EXPECT_EQ(other.index, role.index);
    EXPECT_EQ(Step(), (Lines{"1 end 10", "1 end 11", "2 begin 10", "2 begin 11"}));
    EXPECT_EQ(Step(), Lines{});
}

TEST_F(CollisionWorldTest, OrdersEndsFirstThenByMoverThenByCollider) {
    // With half size 2 the mover reaches every default cube whose center is less than 2.5 away
    // along z.
    world.Update(role, Cube({0, 0, 0}, 2));
    Handle second = world.Add(Cube({0, 0, 100}, 2), Kind::Mover, 12, 2);
    // Added far end first, so handle order is not the order along z.
    Collider({0, 0, 101}, 50);
    Collider({0, 0, 1}, 40, Kind::Moving);
    Collider({0, 0, 0}, 30);
    Collider({0, 0, 99}, 20);
    Collider({0, 0, -1}, 10);
    // Within a mover the colliders follow the order in which they were added. Kind plays no part:
    // 40 is the moving one and still comes before 30 and 10.
    EXPECT_EQ(Step(), (Lines{"1 begin 40", "1 begin 30", "1 begin 10", "2 begin 50", "2 begin 20"}));
    // The movers trade places within one step, so each loses all its colliders and gains those of
    // the other. All five ends must come before the first begin.
    world.Update(role, Cube({0, 0, 100}, 2));
    world.Update(second, Cube({0, 0, 0}, 2));
    EXPECT_EQ(Step(), (Lines{"1 end 40", "1 end 30", "1 end 10", "2 end 50", "2 end 20", "1 begin 50", "1 begin 20",
                             "2 begin 40", "2 begin 30", "2 begin 10"}));
}

TEST_F(CollisionWorldTest, MoversSeeOnlyTheirLayersAndNeverEachOther) {
    world.Add(Cube({0, 0, -10}), Kind::Mover, 12, 2);
    Collider({0, 0, -10}, 10, Kind::Static, 9);
    Collider({0, 0, -10}, 11, Kind::Static, 13);
    Collider({0, 0, -10}, 12, Kind::Moving, 31);
    // Only the first mover loses sight of layer 13. The second keeps the mask it was added with
    // and sees all three colliders, but not the first mover, though both are in the same spot.
    EXPECT_TRUE(world.SetLayerMask(role, ~(1u << 13)));
    EXPECT_EQ(Step(), (Lines{"1 begin 10", "1 begin 12", "2 begin 10", "2 begin 11", "2 begin 12"}));
    // Nobody moves here. The new mask alone ends two overlaps and begins the third.
    world.SetLayerMask(role, 1u << 13);
    EXPECT_EQ(Step(), (Lines{"1 end 10", "1 end 12", "1 begin 11"}));
    Handle tile = Collider({0, 0, 0}, 13);
    EXPECT_FALSE(world.SetLayerMask(tile, 0));  // not a mover
}

TEST_F(CollisionWorldTest, KindAndLayerChangeInPlaceWithoutBreakingAnOverlap) {
    Handle tile = Collider({0, 0, -10}, 10);
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    // A static tile that starts to move is made Moving; the overlap goes on.
    EXPECT_TRUE(world.SetKind(tile, Kind::Moving));
    EXPECT_EQ(Step(), Lines{});
    world.Update(tile, Cube({0, 0, 30}));
    EXPECT_EQ(Step(), Lines{"1 end 10"});
    // The tile is moved while it is still Moving and made Static afterwards, so the change of kind
    // has to take over the newest box, 0.2 from the mover.
    world.Update(tile, Cube({0, 0, -10.2f}));
    EXPECT_TRUE(world.SetKind(tile, Kind::Static));
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    world.Update(tile, Cube({0, 0, 30}));
    EXPECT_EQ(Step(), Lines{"1 end 10"});  // found at its new place as a static one again
    world.Update(tile, Cube({0, 0, -10}));
    EXPECT_EQ(Step(), Lines{"1 begin 10"});

    // The tile is still on layer 9, which this mask lets through. Layer 3 is let through as well,
    // so the overlap lasts until the tile goes to layer 10.
    EXPECT_TRUE(world.SetLayerMask(role, ~(1u << 10)));
    EXPECT_TRUE(world.SetLayer(tile, 3));
    EXPECT_EQ(Step(), Lines{});
    EXPECT_TRUE(world.SetLayer(tile, 10));
    EXPECT_EQ(Step(), Lines{"1 end 10"});
    EXPECT_FALSE(world.SetLayer(tile, 32));
    // A collider cannot become a mover, nor a mover a collider.
    EXPECT_FALSE(world.SetKind(tile, Kind::Mover));
    EXPECT_FALSE(world.SetKind(role, Kind::Static));
}

TEST_F(CollisionWorldTest, RefusesLayersOutsideTheThirtyTwo) {
    // Has to exist before the Add calls, whose messages it collects.
    CaptureLog log;
    EXPECT_FALSE(world.Add(Cube({0, 0, 0}), Kind::Static, 32, 5).IsValid());
    EXPECT_FALSE(world.Add(Cube({0, 0, 0}), Kind::Static, -1, 5).IsValid());
    EXPECT_TRUE(log.Contains("CollisionWorld: layer 32 is not in 0..31"));
    // The one object is the fixture's mover, so the refused colliders have left nothing behind.
    EXPECT_EQ(world.Count(), 1u);
    EXPECT_TRUE(world.Add(Cube({0, 0, 0}), Kind::Static, 31, 5).IsValid());
}

TEST_F(CollisionWorldTest, ALongColliderInManyCellsIsReportedOnce) {
    // Reaches from z = -10 to 110 with its top at y = -0.5. The mover's bottom is at -0.6, so they
    // overlap by 0.1 wherever the mover stands on that stretch.
    world.Add({{0, -1, 50}, Quat::Identity(), {2, 0.5f, 60}}, Kind::Static, 9, 10);
    world.Add({{0, -1, 50}, Quat::Identity(), {2, 0.5f, 60}}, Kind::Moving, 9, 11);
    world.Update(role, {{0, 0, 20}, Quat::Identity(), {0.5f, 0.6f, 5}});  // spans several cells too
    // A pair that shares several cells must still give one line, and sliding on to z = 30 must
    // give none.
    EXPECT_EQ(Step(), (Lines{"1 begin 10", "1 begin 11"}));
    world.Update(role, {{0, 0, 30}, Quat::Identity(), {0.5f, 0.6f, 5}});
    EXPECT_EQ(Step(), Lines{});
}

TEST_F(CollisionWorldTest, FarAndBrokenBoxesDoNotUpsetTheGrid) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 3e7 neighboring floats are 2 apart, so adding or subtracting the half size of 0.5 gives
    // back the center itself. Two boxes with the same center must still be found.
    Collider({0, 0, 3e7f}, 10);
    Collider({0, 0, -3e7f}, 11, Kind::Moving);
    Collider({0, 0, nan}, 12);
    Collider({0, 0, nan}, 13, Kind::Moving);
    world.Update(role, Cube({0, 0, 3e7f}));
    EXPECT_EQ(Step(), Lines{"1 begin 10"});
    world.Update(role, Cube({0, 0, -3e7f}));
    EXPECT_EQ(Step(), (Lines{"1 end 10", "1 begin 11"}));
    // A mover with a NaN center overlaps nothing, so its last contact ends, and the two NaN
    // colliders stay silent throughout.
    world.Update(role, Cube({0, 0, nan}));
    EXPECT_EQ(Step(), Lines{"1 end 11"});
    EXPECT_EQ(Step(CollisionWorld::Search::AllPairs), Lines{});
}

TEST_F(CollisionWorldTest, BoundsNeverHideAnOverlapTheExactTestFinds) {
    // A turned cube's corner reaches to a world x that is rarely a float. Put
    // a collider's face on the floats right around it: the world must agree
    // with the exact test on each, whatever the rounding of the bounds.
    int overlapping = 0;
    for (int k = 0; k < 400; ++k) {
        Quat q = Quat::Euler(0, 1 + 0.2f * k, 0);
        world.Update(role, {{0, 0, 0}, q, {0.5f, 0.5f, 0.5f}});
        OrientedBox mover{{0, 0, 0}, q, {0.5f, 0.5f, 0.5f}};
        Vec3 ax = mover.Axis(0), az = mover.Axis(2);
        // This is the cube's reach along x: the half size times the sum of what its two level axes
        // contribute. At 45 degrees it would be 0.5 * 1.414 = 0.707. The upright axis adds nothing
        // to x.
        float corner = 0.5f * (std::fabs(ax.x) + std::fabs(az.x));
        for (float face : {std::nextafter(corner, 0.0f), corner, std::nextafter(corner, 1.0f)}) {
            // The center lies one half size beyond the face, so the side turned to the mover is at
            // the chosen x, as closely as floats allow.
            OrientedBox box{{face + 0.25f, 0, 0}, Quat::Identity(), {0.25f, 0.25f, 0.25f}};
            Handle h = world.Add(box, Kind::Static, 9, 10);
            bool exact = mover.Overlaps(box);
            EXPECT_EQ(Step(), exact ? Lines{"1 begin 10"} : Lines{}) << k;
            // The collider is taken out and the step run again, so the next face starts with no
            // contact left over.
            world.Remove(h);
            EXPECT_EQ(Step(), exact ? Lines{"1 end 10"} : Lines{}) << k;
            overlapping += exact;
        }
    }
    // Of the 1200 trials a fair share must overlap, or the comparison would mostly show that
    // silence matches silence.
    EXPECT_GT(overlapping, 100);
}

TEST_F(CollisionWorldTest, CellSizeDoesNotChangeTheAnswer) {
    // The scene is about four units long, so cells of 0.25 cut each box into several pieces while
    // cells of 1000 hardly divide it at all.
    for (float cell : {0.25f, 2.0f, 1000.0f}) {
        CollisionWorld w(cell);
        Handle m = w.Add(Cube({0, 0, 0}, 1), Kind::Mover, 12, 1);
        // The half sizes add up to 1.5. Distances of 1.4, 1.6 and 1.501 leave only 10 in contact,
        // and after the move to -0.2 they are 1.6, 1.4 and 1.701, which leaves only 11.
        w.Add(Cube({0, 0, 1.4f}), Kind::Static, 9, 10);
        w.Add(Cube({0, 0, -1.6f}), Kind::Moving, 9, 11);
        w.Add(Cube({0, 0, 1.5f + 1e-3f}), Kind::Static, 9, 12);
        EXPECT_EQ(Text(w.Step()), Lines{"1 begin 10"}) << cell;
        w.Update(m, Cube({0, 0, -0.2f}, 1));
        EXPECT_EQ(Text(w.Step()), (Lines{"1 end 10", "1 begin 11"})) << cell;
    }
}
}  // namespace
