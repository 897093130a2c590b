/*
 * Walks a mover along lists of points in three ways and checks the position, direction, index and
 * log lines it gives back. MoveForwardByZ steps by a z amount from a position the caller passes
 * in, MoveForwardByDis adds up length along the path, and MoveToPosZ places a given z on the path.
 * The mover keeps its index, and for the length walk a distance, between calls, so the order of
 * calls inside a test matters. The bool result tells that the end was reached. Where a mover
 * cannot place a query it leaves the outputs alone, which is why many tests start from odd target
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "motion/BezierMover.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Two straight pieces that rise to y 1 at z 1 and fall back to 0 at z 2. On both, y changes by 1
// for each unit of z, which keeps the expected values easy to work out.
const std::vector<Vec3> kHump{{0, 0, 0}, {0, 1, 1}, {0, 0, 2}};

// Result and outputs of one step. The starting target and direction are also what a call that
// writes nothing leaves behind.
struct Walk {
    bool done;
    Vec3 target{0, 0, 0};
    Vec3 dir{0, 0, 1};
};

// Makes one step and returns its outputs together. The parent comes last here because most tests
// have none; MoveForwardByZ itself takes it before the begin position.
Walk ByZ(BezierMover& m, float step, Vec3 begin, const GameObject* parent = nullptr) {
    Walk w{};
    w.done = m.MoveForwardByZ(step, parent, begin, w.target, w.dir);
    return w;
}

}  // namespace

TEST(BezierMoverByZ, StepsTowardsThePointAhead) {
    BezierMover m(kHump);
    const Walk w = ByZ(m, 0.25f, {0, 0, 0.5f});
    EXPECT_FALSE(w.done);
    EXPECT_EQ(m.GetIndex(), 1);
    // The target lies on the straight line from the begin position to the point aimed at, not on
    // the path. From (0, 0, 0.5) to (0, 1, 1), a step of 0.25 is half of the 0.5 left in z, so y
    // is 0.5.
    ExpectNear(w.target, {0, 0.5f, 0.75f});
    // The direction is (0, 1, 0.5) divided by its length, 1.118.
    ExpectNear(w.dir, {0, 0.894f, 0.447f}, 0.001f);

    BezierMover fromStart(kHump);
    const Walk s = ByZ(fromStart, 0.5f, {0, 0, 0});
    EXPECT_FALSE(s.done);
    EXPECT_EQ(fromStart.GetIndex(), 1);
    // Point 0 is level with the begin position, so the walk already aims at point 1, and half the
    // way there is (0, 0.5, 0.5).
    ExpectNear(s.target, {0, 0.5f, 0.5f});
}

TEST(BezierMoverByZ, SkipsAPointCloserThanOneStep) {
    CaptureLog log;
    BezierMover m(kHump);
    const Walk w = ByZ(m, 0.25f, {0, 0, 0.9f});
    // Point 1 is 0.1 ahead, less than the step of 0.25, and is passed over. That leaves only the
    // last point, so the walk reports its end with that point as the target, although it is still
    // 1.1 ahead in z.
    EXPECT_TRUE(w.done);
    EXPECT_EQ(m.GetIndex(), 2);
    EXPECT_EQ(w.target, (Vec3{0, 0, 2}));
    ExpectNear(w.dir, {0, 0, 1});
    // Reaching the end logs the index of the last point as plain text.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"2"}));

    std::vector<Vec3> longer = kHump;
    longer.push_back({0, 0, 3});
    BezierMover four(longer);
    const Walk f = ByZ(four, 0.25f, {0, 0, 0.9f});
    // With a fourth point, point 2 is no longer the last. The same step now aims at it and moves
    // on normally, from z 0.9 to 1.15.
    EXPECT_FALSE(f.done);
    EXPECT_EQ(four.GetIndex(), 2);
    ExpectNear(f.target, {0, 0, 1.15f});
}

TEST(BezierMoverByZ, AtTheEndKeepsReturningTheLastPoint) {
    CaptureLog log;
    BezierMover m(kHump);
    m.SetIndex(2);
    for (int i = 0; i < 3; ++i) {
        // The begin position is already past the last point in z, so the direction points back to
        // it. Repeated calls give the same answer and log the index once each.
        const Walk w = ByZ(m, 0.25f, {0, 0.5f, 2.5f});
        EXPECT_TRUE(w.done);
        EXPECT_EQ(w.target, (Vec3{0, 0, 2}));
        ExpectNear(w.dir, Vec3{0, -0.5f, -0.5f}.Normalized());
    }
    EXPECT_EQ(log.Count("2"), 3u);
}

TEST(BezierMoverByZ, LastPointMoreThanAStepAheadIsApproachedNotJumpedTo) {
    BezierMover m(kHump);
    // The last point is 0.5 and then 0.4 ahead, both more than the step, so it is walked towards.
    // The index stays at 0 in both calls, although point 1 is already behind.
    for (float z : {1.5f, 1.6f}) {
        const Walk w = ByZ(m, 0.25f, {0, 0, z});
        EXPECT_FALSE(w.done) << z;
        EXPECT_EQ(m.GetIndex(), 0) << z;
        ExpectNear(w.target, {0, 0, z + 0.25f});
    }
    // Once the last point is less than a step ahead the walk ends there.
    const Walk end = ByZ(m, 0.25f, {0, 0, 1.9f});
    EXPECT_TRUE(end.done);
    EXPECT_EQ(m.GetIndex(), 2);
    EXPECT_EQ(end.target, (Vec3{0, 0, 2}));

    // The same from a fresh walk: the index never passes the last point.
    BezierMover fresh(kHump);
    const Walk f = ByZ(fresh, 0.25f, {0, 0, 1.9f});
    EXPECT_TRUE(f.done);
    EXPECT_EQ(fresh.GetIndex(), 2);
    EXPECT_EQ(f.target, (Vec3{0, 0, 2}));
}

// Plays the mover as a game loop would: each frame feeds the height of the last answer back in as
// the next begin position. The 41 points are 0.25 apart in z, so the path ends at z 10.
TEST(BezierMoverByZ, WalksAWholeSampledPathOneFrameAtATime) {
    std::vector<Vec3> path;
    for (int i = 0; i <= 40; ++i) path.push_back({0, std::sin(i * 0.1f), i * 0.25f});
    BezierMover m(path);
    Vec3 pos{0, 0, 0};
    int frames = 0;
    bool done = false;
    // The frame limit turns a walk that never ends into a failed check instead of a hanging test.
    while (!done && frames < 1000) {
        Walk w = ByZ(m, 0.1f, pos);
        done = w.done;
        // The target may never lie behind the current position in z. The small slack takes up
        // float rounding.
        EXPECT_GE(w.target.z, pos.z - 1e-6f);
        pos = {0, w.target.y, pos.z + 0.1f};  // the role runs on in z and takes the height
        ++frames;
    }
    EXPECT_TRUE(done);
    // 10 units of z in steps of 0.1 make 100 frames. The slack of 2 covers the early end near the
    // last point and the rounding that adds up in pos.z.
    EXPECT_NEAR(frames, 100, 2);
    EXPECT_EQ(m.GetIndex(), 40);
}

TEST(BezierMoverByZ, PointsAreTakenIntoTheParentsSpace) {
    World world;
    GameObject& parent = world.CreateObject("parent");
    parent.SetPosition({0, 10, 100});
    // World points; the begin position and the answers are parent-local.
    const std::vector<Vec3> worldPts{{0, 10, 100}, {0, 11, 101}, {0, 10, 102}};
    BezierMover m(worldPts);
    const Walk w = ByZ(m, 0.25f, {0, 0, 0.5f}, &parent);
    EXPECT_FALSE(w.done);
    EXPECT_EQ(m.GetIndex(), 1);
    // Taking the parent's (0, 10, 100) off the points gives the hump again, so the answer is the
    // one from the first test. The tolerance is wider because floats near 100 are coarser.
    ExpectNear(w.target, {0, 0.5f, 0.75f}, 1e-4f);
}

// The begin position is level in z with point 1 and the step is 0, so a share computed as step
// over remaining z would be 0 / 0. The position must come back unchanged, with a zero direction.
TEST(BezierMoverByZ, NoStepLevelWithTheAimStaysFinite) {
    BezierMover m(kHump);
    const Walk w = ByZ(m, 0, {0, 0.5f, 1});
    ASSERT_FALSE(w.done);
    EXPECT_EQ(w.target, (Vec3{0, 0.5f, 1}));
    EXPECT_EQ(w.dir, (Vec3{0, 0, 0}));
    // A zero step towards a point ahead stays put as well.
    const Walk ahead = ByZ(m, 0, {0, 0, 0.5f});
    EXPECT_FALSE(ahead.done);
    EXPECT_EQ(ahead.target, (Vec3{0, 0, 0.5f}));
}

// A single point is also the last one, so the first call ends the walk there and logs index 0. An
// empty list ends too, but writes neither output, so the values Walk started with remain.
TEST(BezierMoverByZ, OneAndNoPointLists) {
    CaptureLog log;
    BezierMover one(std::vector<Vec3>{{1, 2, 3}});
    const Walk w = ByZ(one, 0.25f, {0, 0, 0});
    EXPECT_TRUE(w.done);
    EXPECT_EQ(w.target, (Vec3{1, 2, 3}));
    EXPECT_TRUE(log.Contains("0"));

    BezierMover none;
    Walk untouched{};
    untouched.done = none.MoveForwardByZ(0.25f, nullptr, {0, 0, 0}, untouched.target, untouched.dir);
    EXPECT_TRUE(untouched.done);
    EXPECT_EQ(untouched.target, (Vec3{0, 0, 0}));
    EXPECT_EQ(untouched.dir, (Vec3{0, 0, 1}));
}

// GetDistance is the length run inside the current segment, not since the start. After 0.5 and
// then 1.0 the total is 1.5; the first segment takes 1 of it, which leaves index 1 and distance
// 0.5.
TEST(BezierMoverByDis, WalksAlongTheLength) {
    BezierMover m({{0, 0, 0}, {0, 0, 1}, {0, 0, 3}});
    Vec3 target, dir;
    EXPECT_FALSE(m.MoveForwardByDis(0.5f, {0, 0, 0}, target, dir));
    EXPECT_EQ(target, (Vec3{0, 0, 0.5f}));
    EXPECT_EQ(dir, (Vec3{0, 0, 0.5f}));  // the displacement, not normalised
    EXPECT_EQ(m.GetIndex(), 0);
    EXPECT_FLOAT_EQ(m.GetDistance(), 0.5f);

    EXPECT_FALSE(m.MoveForwardByDis(1.0f, {0, 0, 0.5f}, target, dir));
    EXPECT_EQ(target, (Vec3{0, 0, 1.5f}));
    EXPECT_EQ(dir, (Vec3{0, 0, 1}));
    EXPECT_EQ(m.GetIndex(), 1);
    EXPECT_FLOAT_EQ(m.GetDistance(), 0.5f);
}

TEST(BezierMoverByDis, RunningPastTheEndAndRecycling) {
    const std::vector<Vec3> pts{{0, 0, 0}, {0, 0, 1}, {0, 0, 3}};
    BezierMover m(pts);
    Vec3 target, dir;
    // The path is 3 long, so a step of 4 passes the end and stops at the last point. The direction
    // has length 1 here, where the displacement from the begin position would be (0, 0, 2).
    EXPECT_TRUE(m.MoveForwardByDis(4, {0, 0, 1}, target, dir));
    EXPECT_EQ(target, (Vec3{0, 0, 3}));
    EXPECT_EQ(dir, (Vec3{0, 0, 1}));
    EXPECT_EQ(m.GetIndex(), 2);
    EXPECT_FLOAT_EQ(m.GetDistance(), 1);  // run beyond the last point

    BezierMover loop(pts);
    // With the last argument true, the surplus is carried into a new round: 3.25 - 3 = 0.25 on
    // segment 0. The call still returns true to report that the end was passed.
    EXPECT_TRUE(loop.MoveForwardByDis(3.25f, {0, 0, 0}, target, dir, true));
    EXPECT_EQ(loop.GetIndex(), 0);
    EXPECT_FLOAT_EQ(loop.GetDistance(), 0.25f);
    // Adds 0.25 to the 0.25 carried over. The target comes from the kept distance, not from the
    // begin position passed in.
    EXPECT_FALSE(loop.MoveForwardByDis(0.25f, {0, 0, 0}, target, dir, true));
    EXPECT_EQ(target, (Vec3{0, 0, 0.5f}));
}

TEST(BezierMoverByDis, DegenerateLists) {
    Vec3 target, dir;
    BezierMover one(std::vector<Vec3>{{1, 2, 3}});
    // A single point has no length to take off the step, so recycling must still finish and return
    // that point.
    EXPECT_TRUE(one.MoveForwardByDis(1, {0, 0, 0}, target, dir, true));
    EXPECT_EQ(target, (Vec3{1, 2, 3}));
    EXPECT_EQ(one.GetIndex(), 0);
    // Coincident points: no 0 / 0 in the blend.
    BezierMover same({{1, 1, 1}, {1, 1, 1}, {1, 1, 2}});
    EXPECT_FALSE(same.MoveForwardByDis(0, {0, 0, 0}, target, dir));
    EXPECT_EQ(target, (Vec3{1, 1, 1}));
}

// The target is input and output: its z is the query, and x and y are filled in from the path. The
// sign of dir.z picks the search direction, and dir is then replaced by the direction of the
// segment found.
TEST(BezierMoverToPosZ, ForwardPlacesTheQueryOrRunsOff) {
    const std::vector<Vec3> pts{{0, 0, 0}, {0, 2, 2}, {0, 0, 4}};
    BezierMover m(pts);
    Vec3 target{7, 7, 1}, dir{0, 0, 1};
    EXPECT_FALSE(m.MoveToPosZ(target, dir));
    // z 1 is halfway between z 0 and z 2, so y is half of 2. The 7s passed in for x and y have no
    // influence.
    ExpectNear(target, {0, 1, 1});
    ExpectNear(dir, Vec3{0, 1, 1}.Normalized());

    Vec3 far{9, 9, 5}, fdir{0, 0, 1};
    // z 5 lies beyond the last point at z 4. The call returns true and leaves the target as it
    // was, but still sets the direction to that of the last segment.
    EXPECT_TRUE(m.MoveToPosZ(far, fdir));
    EXPECT_EQ(far, (Vec3{9, 9, 5}));
    ExpectNear(fdir, Vec3{0, -2, 2}.Normalized());
    EXPECT_EQ(m.GetIndex(), 2);

    // A query behind the current segment restarts from the first point.
    Vec3 back{0, 0, 0}, bdir{0, 0, 1};
    EXPECT_FALSE(m.MoveToPosZ(back, bdir));
    EXPECT_EQ(m.GetIndex(), 0);
    EXPECT_EQ(back, (Vec3{0, 0, 0}));
    ExpectNear(bdir, Vec3{0, 1, 1}.Normalized());  // the segment's direction at percent 0

    // Before the first point nothing changes.
    Vec3 before{1, 1, -1}, xdir{0, 0, 1};
    EXPECT_FALSE(m.MoveToPosZ(before, xdir));
    EXPECT_EQ(before, (Vec3{1, 1, -1}));
    EXPECT_EQ(xdir, (Vec3{0, 0, 1}));
}

// Going backward, the index names the far end of the segment, where the search starts: z 3 lies
// between points 2 and 1, so the index is 2, and z 1 gives index 1.
TEST(BezierMoverToPosZ, BackwardSearchesFromTheFarEnd) {
    CaptureLog log;
    BezierMover m({{0, 0, 0}, {0, 2, 2}, {0, 0, 4}});
    Vec3 target{0, 0, 3}, dir{0, 0, -1};
    EXPECT_FALSE(m.MoveToPosZ(target, dir));
    EXPECT_EQ(m.GetIndex(), 2);
    ExpectNear(target, {0, 1, 3});
    // The direction runs from point 2 to point 1, (0, 2, -2), so it points the way the search goes
    // and not the way the list is stored.
    ExpectNear(dir, Vec3{0, 1, -1}.Normalized());

    Vec3 lower{0, 0, 1}, ldir{0, 0, -1};
    EXPECT_FALSE(m.MoveToPosZ(lower, ldir));
    EXPECT_EQ(m.GetIndex(), 1);
    ExpectNear(lower, {0, 1, 1});
    EXPECT_TRUE(log.lines.empty());
}

TEST(BezierMoverToPosZ, ReportsSegmentsItCannotPlaceOn) {
    CaptureLog log;
    // z goes back from 2 to 1 between points 1 and 2.
    BezierMover m({{0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 0, 3}});
    // Starts the search at point 1, so that the query meets the segment whose z runs backward.
    m.SetIndex(1);
    Vec3 target{5, 5, 2.5f}, dir{0, 0, 1};
    EXPECT_FALSE(m.MoveToPosZ(target, dir));
    EXPECT_EQ(target, (Vec3{5, 5, 2.5f}));
    EXPECT_EQ(dir, (Vec3{0, 0, 1}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    // The share along the segment is (2.5 - 2) / (1 - 2) = -0.5. The text is compared whole, so
    // the number format belongs to what is checked.
    EXPECT_EQ(log.lines[0].text, "CALL percent:-0.5 is smaller 0");

    // Backward, a flat last segment level with the query: 0 / 0, then the backward end.
    log.Clear();
    BezierMover flat({{0, 0, 0}, {0, 1, 2}, {0, 0, 2}});
    Vec3 t2{0, 0, 2}, d2{0, 0, -1};
    EXPECT_FALSE(flat.MoveToPosZ(t2, d2));
    EXPECT_EQ(t2, (Vec3{0, 0, 2}));
    // This is the first segment taken backward, from (0, 1, 2) to (0, 0, 0).
    ExpectNear(d2, Vec3{0, -1, -2}.Normalized());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "CALL percent:NaN is smaller 0");
}

// Without a z part the direction does not tell which way to search. The call logs an error,
// returns false and leaves the target alone.
TEST(BezierMoverToPosZ, ZeroDirectionIsAnError) {
    CaptureLog log;
    BezierMover m({{0, 0, 0}, {0, 2, 2}, {0, 0, 4}});
    Vec3 target{0, 0, 1}, dir{1, 0, 0};
    EXPECT_FALSE(m.MoveToPosZ(target, dir));
    EXPECT_EQ(target, (Vec3{0, 0, 1}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines[0].text, "MoveDir.z should not be 0!!!");
}

TEST(BezierMover, TotalsResetAndIndexAccess) {
    BezierMover m({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}});
    // The segments are 5 and 12 long. Only the second one moves in z, so the z total is 12.
    EXPECT_FLOAT_EQ(m.GetTotalDistance(), 17);
    EXPECT_FLOAT_EQ(m.GetTotalDistanceZ(), 12);
    BezierMover two({{0, 0, 0}, {0, 0, 5}});
    // A list of two points gives -1 for both totals, not its length of 5, so callers must not take
    // the result as a length unchecked.
    EXPECT_EQ(two.GetTotalDistance(), -1);
    EXPECT_EQ(two.GetTotalDistanceZ(), -1);

    Vec3 target, dir;
    m.MoveForwardByDis(6, {0, 0, 0}, target, dir);
    // A step of 6 uses up the first segment of 5 and goes 1 into the second.
    EXPECT_EQ(m.GetIndex(), 1);
    m.SetDistance(2);
    EXPECT_EQ(m.GetDistance(), 2);
    // Without an argument the reset clears the index and the distance but keeps the points. With a
    // list it also replaces them, and the totals then follow the new points.
    m.ResetData();
    EXPECT_EQ(m.GetIndex(), 0);
    EXPECT_EQ(m.GetDistance(), 0);
    EXPECT_EQ(m.points().size(), 3u);
    m.SetIndex(2);
    m.ResetData(std::vector<Vec3>{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    EXPECT_EQ(m.GetIndex(), 0);
    EXPECT_FLOAT_EQ(m.GetTotalDistanceZ(), 3);
}
