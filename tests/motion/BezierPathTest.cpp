/*
 * Checks the two ways of turning control points into a sampled path, and the records that hold
 * those points. ThreeBezier reads a list as cubic segments that share their end points, so points
 * 0, 3, 6 lie on the curve and the others only pull at it. Bezier draws a spline through every
 * point and adds one helper point at each end. The sampled lists feed the length sums, PutOnPath
 * and the gizmo drawing. The tests pin the sample counts as much as the positions, because callers
 * index into the results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "motion/Bezier.h"
#include "motion/PathToMoveData.h"
#include "motion/ThreeBezier.h"
#include "platform/World.h"

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Point i is (i, i % 2, 2i). No two points are equal, so a sample compared with one of them shows
// exactly which index was used.
std::vector<Vec3> Line(int n) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; ++i) p.push_back({static_cast<float>(i), static_cast<float>(i % 2), 2.0f * i});
    return p;
}

// One recorded call of the line drawer, so the tests can check what would be drawn without a
// screen.
struct Segment {
    Vec3 from, to;
    Color color;
};

}  // namespace

// A constructed record has no arrays at all, while DefaultValue has four positions and an empty
// second list. Code that reads the arrays has to tell absent from empty.
TEST(PathToMoveData, ConstructorLeavesArraysAbsent) {
    const PathToMoveData d;
    EXPECT_FALSE(d.positions.has_value());
    EXPECT_FALSE(d.bezierPositions.has_value());
    EXPECT_EQ(d.smooth, 20);
    EXPECT_FALSE(d.isLookAt);
}

TEST(PathToMoveData, DefaultValueIsAOneUnitHump) {
    const PathToMoveData d = PathToMoveData::DefaultValue();
    ASSERT_TRUE(d.positions.has_value());
    EXPECT_EQ(*d.positions, (std::vector<Vec3>{{0, 0, 0}, {0, 1, 0.3f}, {0, 1, 0.7f}, {0, 0, 1}}));
    ASSERT_TRUE(d.bezierPositions.has_value());
    EXPECT_TRUE(d.bezierPositions->empty());
    EXPECT_EQ(d.smooth, 20);
    EXPECT_FALSE(d.isLookAt);
    // A fresh record each time.
    PathToMoveData changed = PathToMoveData::DefaultValue();
    // Emptying one returned record must not change what the next call returns.
    changed.positions->clear();
    EXPECT_EQ(PathToMoveData::DefaultValue().positions->size(), 4u);
}

// Pins the names, kinds and order of the reflected fields. Both point lists are an Optional around
// a List, which is what lets a stored record keep an absent list apart from an empty one.
TEST(PathToMoveData, ReflectsStoredFieldsInOrder) {
    const TypeDesc& t = PathToMoveData::Reflect();
    ASSERT_EQ(t.fields.size(), 4u);
    const char* names[] = {"positions", "bezierPositions", "smooth", "isLookAt"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.fields[i].name, names[i]);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(t.fields[i].type->kind, Kind::Optional);
        ASSERT_EQ(t.fields[i].type->item->kind, Kind::List);
        EXPECT_EQ(t.fields[i].type->item->item->kind, Kind::Vec3);
    }
    EXPECT_EQ(t.fields[2].type->kind, Kind::Int32);
    EXPECT_EQ(t.fields[3].type->kind, Kind::Bool);
    // A decoded record starts from the constructor: smooth 20, arrays absent.
    auto made = t.makeDefault();
    // The record is a reference into the object that made owns, so made has to stay alive while it
    // is used.
    const auto& record = *static_cast<PathToMoveData*>(made.get());
    EXPECT_EQ(record.smooth, 20);
    EXPECT_FALSE(record.positions.has_value());
}

TEST(CalculateCubicBezierPoint, AnchorsAndMidpoint) {
    const Vec3 p0{1, 2, 3}, p1{-4, 5, 0.5f}, p2{7, -1, 2}, p3{0.25f, 9, -6};
    EXPECT_EQ(ThreeBezier::CalculateCubicBezierPoint(0, p0, p1, p2, p3), p0);
    EXPECT_EQ(ThreeBezier::CalculateCubicBezierPoint(1, p0, p1, p2, p3), p3);
    // At t = 0.5 the four weights are 1/8, 3/8, 3/8 and 1/8. At 0 and 1 only the weight of one
    // anchor is left, so the curve starts at p0 and ends at p3.
    ExpectNear(ThreeBezier::CalculateCubicBezierPoint(0.5f, p0, p1, p2, p3), (p0 + p1 * 3 + p2 * 3 + p3) / 8);
    // Not clamped: t = 2 extrapolates the polynomial.
    const Vec3 q0{0, 0, 0}, q1{0, 0, 1}, q2{0, 0, 2}, q3{0, 0, 3};
    // Control points spaced evenly on a line make the curve z = 3t, which is 6 at t = 2.
    ExpectNear(ThreeBezier::CalculateCubicBezierPoint(2, q0, q1, q2, q3), {0, 0, 6});
}

TEST(ThreeBezierGetPathByPositions, DefaultHump) {
    const auto s = ThreeBezier::GetPathByPositions(*PathToMoveData::DefaultValue().positions, 20);
    // 20 steps give 21 samples, because the start point is added to them.
    ASSERT_EQ(s.size(), 21u);
    EXPECT_EQ(s.front(), (Vec3{0, 0, 0}));
    EXPECT_EQ(s.back(), (Vec3{0, 0, 1}));
    // Sample 10 is t = 0.5: y = (3 * 1 + 3 * 1) / 8 = 0.75 and z = (3 * 0.3 + 3 * 0.7 + 1) / 8 =
    // 0.5.
    ExpectNear(s[10], {0, 0.75f, 0.5f});
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_GT(s[i].z, s[i - 1].z) << i;
}

TEST(ThreeBezierGetPathByPositions, SampleCountsAndAnchors) {
    const auto seven = Line(7);
    const auto s = ThreeBezier::GetPathByPositions(seven, 20);
    // Seven points are two segments that share point 3. The shared point is stored once, so there
    // are 2 * 20 + 1 samples and not 42.
    ASSERT_EQ(s.size(), 41u);
    EXPECT_EQ(s[0], seven[0]);
    EXPECT_EQ(s[20], seven[3]);
    EXPECT_EQ(s[40], seven[6]);
    // Default density is 50 per segment.
    EXPECT_EQ(ThreeBezier::GetPathByPositions(seven).size(), 101u);
    // 3k + 2 points: the last point is ignored.
    const auto five = Line(5);
    const auto s5 = ThreeBezier::GetPathByPositions(five, 4);
    ASSERT_EQ(s5.size(), 5u);
    EXPECT_EQ(s5[4], five[3]);
    ExpectNear(s5[2], ThreeBezier::CalculateCubicBezierPoint(0.5f, five[0], five[1], five[2], five[3]));
}

// Lists that do not fit the 3k + 1 pattern still give a path. One or two points give just the
// first point, and an empty list gives a single zero point, so the result is never empty here.
TEST(ThreeBezierGetPathByPositions, ShortAndOddLists) {
    EXPECT_EQ(ThreeBezier::GetPathByPositions({{1, 2, 3}, {4, 5, 6}}, 20), (std::vector<Vec3>{{1, 2, 3}}));
    EXPECT_EQ(ThreeBezier::GetPathByPositions({{1, 2, 3}}, 20), (std::vector<Vec3>{{1, 2, 3}}));
    EXPECT_EQ(ThreeBezier::GetPathByPositions({}, 20), (std::vector<Vec3>{{0, 0, 0}}));
    // 3k points: the last segment has no end anchor and ends at the last point.
    const auto three = Line(3);
    const auto s3 = ThreeBezier::GetPathByPositions(three, 4);
    ASSERT_EQ(s3.size(), 5u);
    EXPECT_EQ(s3[4], three[2]);
    const auto six = Line(6);
    const auto s6 = ThreeBezier::GetPathByPositions(six, 4);
    // Six points make one full segment over points 0 to 3 and a short one over points 3 to 5, so
    // there are 2 * 4 + 1 samples.
    ASSERT_EQ(s6.size(), 9u);
    EXPECT_EQ(s6[4], six[3]);
    EXPECT_EQ(s6[8], six[5]);
    // A non-positive density leaves just the first point.
    EXPECT_EQ(ThreeBezier::GetPathByPositions(Line(4), -3), (std::vector<Vec3>{Line(4)[0]}));
    EXPECT_EQ(ThreeBezier::GetPathByPositions(Line(4), 0), (std::vector<Vec3>{Line(4)[0]}));
}

// The percent is spread over the indices, not over the length. The segments are 2 and 4 long, yet
// each takes half: 0.25 is the middle of the first, (1, 0, 0), and 0.75 the middle of the second,
// (2, 0, 2). Values outside 0 to 1 are held at the ends.
TEST(ThreeBezierPutOnPath, EvenlySpacedByIndex) {
    const std::vector<Vec3> path{{0, 0, 0}, {2, 0, 0}, {2, 0, 4}};
    const std::vector<std::pair<float, Vec3>> cases = {{0.25f, {1, 0, 0}}, {1.5f, {2, 0, 4}}, {-1, {0, 0, 0}},
                                                       {0, {0, 0, 0}},     {0.5f, {2, 0, 0}}, {0.75f, {2, 0, 2}},
                                                       {1, {2, 0, 4}}};
    for (auto [percent, expected] : cases) ExpectNear(ThreeBezier::PutOnPath(path, percent), expected);
    // One point is returned for any percent, and an empty path gives zero, so neither reads
    // outside the list.
    EXPECT_EQ(ThreeBezier::PutOnPath({{3, 3, 3}}, 0.5f), (Vec3{3, 3, 3}));
    EXPECT_EQ(ThreeBezier::PutOnPath({}, 0.5f), (Vec3{0, 0, 0}));
}

// The lengths are 5 and 12. Lists with fewer than two points have no segment and sum to 0.
TEST(GetDistanceByPosition, SumsStraightSegments) {
    const std::vector<Vec3> p{{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    EXPECT_FLOAT_EQ(ThreeBezier::GetDistanceByPosition(p), 17);
    EXPECT_FLOAT_EQ(Bezier::GetDistanceByPosition(p), 17);
    EXPECT_EQ(ThreeBezier::GetDistanceByPosition({{1, 1, 1}}), 0);
    EXPECT_EQ(Bezier::GetDistanceByPosition({}), 0);
}

// All four positions shape the curve, but rotation and size are blended only between the anchors,
// poses 0 and 3. The odd values on pose 1 would show up in the middle sample if a control pose
// were used.
TEST(GetPathByPathToMoveTransform, BlendsAnchorsAndIgnoresControls) {
    std::vector<PathToMoveTransform> t(4);
    t[0].m_position = {0, 0, 0};
    t[1].m_position = {0, 1, 0.3f};
    t[1].m_rotation = Quat::Euler(90, 0, 0);  // unused
    t[1].m_size = {9, 9, 9};                  // unused
    t[2].m_position = {0, 1, 0.7f};
    t[3].m_position = {0, 0, 1};
    t[3].m_rotation = Quat::Euler(0, 90, 0);
    t[3].m_size = {3, 1, 1};
    const auto s = ThreeBezier::GetPathByPathToMoveTransform(t, 2);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].m_position, t[0].m_position);
    EXPECT_EQ(s[0].m_rotation, t[0].m_rotation);
    ExpectNear(s[1].m_position, {0, 0.75f, 0.5f});
    // A quaternion and its negative are the same turn, so the size of the dot product is compared
    // with 1. Halfway between no turn and a yaw of 90 is a yaw of 45.
    EXPECT_NEAR(std::fabs(Quat::Dot(s[1].m_rotation, Quat::Euler(0, 45, 0))), 1, 1e-5f);
    // The default size is 1 on each axis, so the middle of 1 and 3 is 2 in x.
    ExpectNear(s[1].m_size, {2, 1, 1});
    ExpectNear(s[2].m_position, t[3].m_position);
    EXPECT_NEAR(std::fabs(Quat::Dot(s[2].m_rotation, t[3].m_rotation)), 1, 1e-6f);
    EXPECT_EQ(s[2].m_size, t[3].m_size);
    const PathToMoveTransform copy = t[3].Copy();
    EXPECT_EQ(copy.m_size, t[3].m_size);
    EXPECT_EQ(copy.m_rotation, t[3].m_rotation);
}

TEST(ThreeBezierDrawGizmos, PointFormDrawsTheWorldCurve) {
    World world;
    GameObject& target = world.CreateObject("trigger");
    target.SetPosition({2, 0, 50});
    target.SetLocalScale({1, 1, 10});
    std::vector<Segment> lines;
    // The drawer keeps a reference to lines, so the vector must outlive it. Each call adds one
    // entry in drawing order.
    const GizmoLineDrawer draw = [&](Vec3 a, Vec3 b, Color c) { lines.push_back({a, b, c}); };

    const auto samples = ThreeBezier::DrawGizmos(draw, target, PathToMoveData::DefaultValue().positions, 5);
    ASSERT_TRUE(samples.has_value());
    ASSERT_EQ(samples->size(), 21u);  // 20 per segment whatever smooth says
    ExpectNear(samples->front(), {2, 0, 50});
    // The points are local to the target: the last one, z 1, is scaled by 10 and moved by 50,
    // which gives 60. The height is not scaled, so sample 10 keeps y 0.75.
    ExpectNear(samples->back(), {2, 0, 60});
    ExpectNear((*samples)[10], {2, 0.75f, 55});
    ASSERT_EQ(lines.size(), 20u);
    // Each line starts where the one before ended, so 21 samples make 20 lines.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].from, (*samples)[i]);
        EXPECT_EQ(lines[i].to, (*samples)[i + 1]);
        EXPECT_EQ(lines[i].color, Color::Yellow());
    }
}

// The drawing is stricter than GetPathByPositions: it wants 3k + 1 points and at least 4. For
// other counts, or an absent list, it returns nothing and draws nothing, even for the 3, 5 and 6
// points that the sampler accepts.
TEST(ThreeBezierDrawGizmos, PointFormRefusesBadLists) {
    World world;
    GameObject& target = world.CreateObject("trigger");
    int drawn = 0;
    const GizmoLineDrawer draw = [&](Vec3, Vec3, Color) { ++drawn; };
    EXPECT_FALSE(ThreeBezier::DrawGizmos(draw, target, std::nullopt, 20).has_value());
    for (int n : {0, 1, 3, 5, 6}) EXPECT_FALSE(ThreeBezier::DrawGizmos(draw, target, Line(n), 20).has_value()) << n;
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(ThreeBezier::DrawGizmos(draw, target, Line(7), 20)->size(), 41u);
}

TEST(ThreeBezierDrawGizmos, PoseFormDrawsCurveAndNormals) {
    World world;
    GameObject& target = world.CreateObject("trigger");
    target.SetPosition({0, 0, 10});
    std::vector<PathToMoveTransform> t(4);
    for (int i = 0; i < 4; ++i) t[i].m_position = {0, 0, static_cast<float>(i)};
    std::vector<Segment> lines;
    const GizmoLineDrawer draw = [&](Vec3 a, Vec3 b, Color c) { lines.push_back({a, b, c}); };

    ThreeBezier::DrawGizmos(draw, target, t, 3);
    // The 3 passed in is not a density: 20 lines are drawn for one segment. It shows up below as
    // the length of the normals.
    ASSERT_EQ(lines.size(), 20u);
    ExpectNear(lines.front().from, {0, 0, 10});
    ExpectNear(lines.back().to, {0, 0, 13});

    lines.clear();
    ThreeBezier::DrawGizmos(draw, target, t, 3, true);
    ASSERT_EQ(lines.size(), 20u + 11u);  // a normal on samples 0, 2, ..., 20
    // Normals are drawn in between the curve lines, and the one for sample 0 comes first. The
    // poses are not turned, so it points straight up, from y 0 to y 3.
    ExpectNear(lines[0].from, {0, 0, 10});
    ExpectNear(lines[0].to, {0, 3, 10});

    lines.clear();
    t.pop_back();
    ThreeBezier::DrawGizmos(draw, target, t, 3, true);
    // Three poses do not make a segment, so neither curve nor normals are drawn.
    EXPECT_TRUE(lines.empty());
}

// Each helper point mirrors the neighbour through the end point: 2 * (0, 0, 0) - (1, 0, 1) = (-1,
// 0, -1), and 2 * (3, 0, 2) - (1, 0, 1) = (5, 0, 3). The path itself then starts at index 1.
TEST(BezierSpline, ControlPointsMirrorTheEnds) {
    const std::vector<Vec3> path{{0, 0, 0}, {1, 0, 1}, {3, 0, 2}};
    const auto e = Bezier::PathControlPointGenerator(path);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0], (Vec3{-1, 0, -1}));
    EXPECT_EQ(e[4], (Vec3{5, 0, 3}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e[i + 1], path[i]);
}

TEST(BezierSpline, StraightPathSamplesEvenly) {
    const auto s = Bezier::GetPathByPositions({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 1);
    // The number of samples comes from the points, not the segments: 3 * 1 + 1 = 4 here, and 4 * 5
    // + 1 = 21 in the next test. They are spread evenly over t, so samples need not fall on the
    // inner points.
    ASSERT_EQ(s.size(), 4u);
    const float z[] = {0, 2.0f / 3, 4.0f / 3, 2};
    for (int i = 0; i < 4; ++i) ExpectNear(s[i], {0, 0, z[i]});
}

TEST(BezierSpline, PassesThroughEveryPoint) {
    const std::vector<Vec3> path{{0, 0, 0}, {1, 2, 1}, {-1, 0, 3}, {2, 1, 4}};
    const auto e = Bezier::PathControlPointGenerator(path);
    // Interp takes the list with the helper points added. Four path points make three sections of
    // equal share in t, so t = i / 3 is point i.
    for (int i = 0; i < 4; ++i) ExpectNear(Bezier::Interp(e, i / 3.0f), path[i]);
    const auto s = Bezier::GetPathByPositions(path, 5);
    ASSERT_EQ(s.size(), 21u);
    ExpectNear(s.front(), path.front());
    ExpectNear(s.back(), path.back());
    ExpectNear(Bezier::PutOnPath(path, 1), path.back());
    ExpectNear(Bezier::PutOnPath(path, 2.0f / 3), path[2]);
    // t below 0 extrapolates the first section instead of reading outside.
    const Vec3 before = Bezier::Interp(e, -0.1f);
    EXPECT_TRUE(std::isfinite(before.x) && std::isfinite(before.z));
}

// The last point differs from the first by only 0.000001, so the loop test has to allow a small
// difference. The helper points are then the neighbours across the join, point 3 before the start
// and point 1 after the end.
TEST(BezierSpline, ClosedLoopJoinsSmoothly) {
    const std::vector<Vec3> loop{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0.000001f}};
    const auto e = Bezier::PathControlPointGenerator(loop);
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0], loop[3]);
    EXPECT_EQ(e[6], loop[1]);
    // The tangent leaving the start equals the one arriving at the end.
    const float h = 1e-3f;
    // Both tangents are estimated from two points 0.001 apart in t, which is why the comparison
    // allows 0.1.
    const Vec3 start = (Bezier::Interp(e, h) - Bezier::Interp(e, 0)) / h;
    const Vec3 end = (Bezier::Interp(e, 1) - Bezier::Interp(e, 1 - h)) / h;
    ExpectNear(start, end, 0.1f);
    // An open path is mirrored instead.
    const std::vector<Vec3> open{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    EXPECT_EQ(Bezier::PathControlPointGenerator(open)[0], (Vec3{-1, 0, 0}));
}
