/*
 * Exercises a grid's position tests, cell lookup, collider, mesh and debug lines, then the group
 * that finds grids and elements. In these cases m_x counts cells along local z and m_y along local
 * x, while a Point holds the x cell first, so the two run crosswise. GridTest puts grids straight
 * into its own world; GridGroupTest makes them through the group and places elements as separate
 * top-level objects. The content root, the debug drawing state and m_isShowDraw outlive a single
 * test, so the cases that change them set them back.
 */
#include <gtest/gtest.h>

#include "GridGroupFixture.h"
#include "leveldata/Grid.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/DebugDraw.h"
#include "play/GridGroup.h"
#include "play/LayerMaskUtil.h"
#include "play/TileDefault.h"

namespace {

class GridTest : public ::testing::Test {
protected:
    // The world owns the object, so the returned reference holds only while the world does.
    Grid& MakeGrid(Vec3 position = {}, Vec3 euler = {}, Vec3 scale = Vec3::One()) {
        GameObject& g = world.CreateObject("grid");
        g.SetPosition(position);
        g.SetEulerAngles(euler);
        g.SetLocalScale(scale);
        return g.AddComponent<Grid>();
    }
    World world;
};

TEST_F(GridTest, NewGridHasItsDefaults) {
    Grid& g = MakeGrid();
    EXPECT_EQ(g.m_id, 0);
    EXPECT_EQ(g.m_x, 10);
    EXPECT_EQ(g.m_y, 21);
    EXPECT_EQ(g.m_samplingInterval, 3.0f);
    EXPECT_TRUE(g.m_parentGrids.empty());
}

// The grid sits at the origin, unturned and at scale 1, so the local points can be passed as world
// positions.
TEST_F(GridTest, OnTheGridOnlyStrictlyInsideItsRectangleAndSlab) {
    Grid& g = MakeGrid();
    struct Case {
        Vec3 local;
        bool on;
    };
    // With the defaults the open ranges are 0 < x < 21 (m_y), 0 < z < 10 (m_x) and -1.5 < y < 1.5,
    // half the sampling interval of 3 each way. Points exactly on a face, such as y = 1.5 or x =
    // 21, are off.
    const Case cases[] = {
        {{2.5f, 1.4f, 7.999f}, true}, {{2.5f, 1.5f, 7.0f}, false}, {{2.5f, -1.5f, 7.0f}, false},
        {{2.5f, -1.49f, 7.0f}, true}, {{0, 0, 5}, false},          {{21, 0, 5}, false},
        {{5, 0, 0}, false},           {{5, 0, 10}, false},         {{20.99f, 0, 9.99f}, true},
        {{0.01f, 0, 0.01f}, true},    {{-0.01f, 0, 5}, false},     {{5, 0, 10.01f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(g.IsOnGrid(c.local), c.on) << ToString(c.local);
    // Cells come from rounding x and z down, with y ignored: 7.999 gives 7, and -0.5 gives -1
    // where a cast to int would give 0.
    EXPECT_EQ(g.GetPointByPosition({2.5f, 1.4f, 7.999f}), Point(2, 7));
    // Off the grid the point is not held to the grid's counts.
    EXPECT_EQ(g.GetPointByPosition({-0.5f, 0, 30.2f}), Point(-1, 30));
}

TEST_F(GridTest, PositionsAreTakenInTheGridsOwnPlacedFrame) {
    // Turned a quarter about y and scaled by 2: local (x, z) = (1, 1) lies at
    // world (10 + 2, 0, 5 - 2).
    Grid& g = MakeGrid({10, 0, 5}, {0, 90, 0}, {2, 2, 2});
    // Local (1.5, 0, 1.5) scales to (3, 0, 3), and the turn and move take it to world (13, 0, 2).
    // Mid-cell values keep rounding errors away from a cell border.
    const Vec3 world = g.transform().TransformPoint({1.5f, 0, 1.5f});
    EXPECT_TRUE(g.IsOnGrid(world));
    EXPECT_EQ(g.GetPointByPosition(world), Point(1, 1));
    // Unequal x and z would show the two axes being swapped.
    EXPECT_EQ(g.GetPointByPosition(g.transform().TransformPoint({3.2f, 0, 0.9f})), Point(3, 0));
    // Slab of 3 local units is 6 world units thick after scaling.
    EXPECT_TRUE(g.IsOnGrid(g.transform().TransformPoint({1, 1.4f, 1})));
    // 3.1 world units are 1.55 local ones, just past the 1.5 limit.
    EXPECT_FALSE(g.IsOnGrid(world + Vec3{0, 3.1f, 0}));
}

// The size is m_y by m_x, and the centre is half of that. At y = -0.005 with a thickness of 0.01,
// the collider's top face lies at local y = 0.
TEST_F(GridTest, RefreshColliderMakesOneFlatColliderOverTheGrid) {
    Grid& g = MakeGrid();
    g.m_x = 4;
    g.m_y = 6;
    g.RefreshCollider(true);
    auto colliders = g.gameObject().GetComponents<BoxCollider>();
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_EQ(colliders[0]->center, (Vec3{3, -0.005f, 2}));
    EXPECT_EQ(colliders[0]->size, (Vec3{6, 0.01f, 4}));
    EXPECT_TRUE(colliders[0]->enabled());
    // Passing false disables the collider but leaves it on the object, so the pointers fetched
    // earlier can still be read.
    g.RefreshCollider(false);
    EXPECT_EQ(g.gameObject().GetComponents<BoxCollider>().size(), 1u);
    EXPECT_FALSE(colliders[0]->enabled());

    // An object that already has a collider keeps using it.
    Grid& other = MakeGrid();
    BoxCollider& own = other.gameObject().AddComponent<BoxCollider>();
    other.RefreshCollider(true);
    EXPECT_EQ(other.gameObject().GetComponents<BoxCollider>().size(), 1u);
    EXPECT_EQ(own.size, (Vec3{21, 0.01f, 10}));
}

TEST_F(GridTest, DrawPlaneIsOneQuadFacingUp) {
    Grid& g = MakeGrid();
    g.m_x = 2;
    g.m_y = 3;
    GridMesh m = g.DrawPlane();
    EXPECT_EQ(m.vertices, (std::vector<Vec3>{{0, 0, 0}, {0, 0, 2}, {3, 0, 0}, {3, 0, 2}}));
    // Both triangles wind so that their edge cross products point along +y: for 0, 1, 2 it is (0,
    // 0, 2) x (3, 0, 0) = (0, 6, 0).
    EXPECT_EQ(m.triangles, (std::vector<std::int32_t>{0, 1, 2, 3, 2, 1}));
    ASSERT_EQ(m.normals.size(), 4u);
    for (Vec3 n : m.normals) EXPECT_TRUE(Vec3::Approx(n, Vec3::Up())) << ToString(n);
}

TEST_F(GridTest, DrawsItselfOnlyWhileShown) {
    DebugDraw::SetEnabled(true);
    DebugDraw::Clear();
    Grid& g = MakeGrid();
    g.m_x = 2;
    g.m_y = 3;
    g.OnDraw();
    // Two slabs of 8 lines, the quad's 6 edges, 3 + 4 cell lines, 4 border lines.
    const auto& lines = DebugDraw::lines();
    // The indices checked below follow the drawing order: 0-7 lower slab, 8-13 quad edges, 14-20
    // cell lines, 21-24 border, 25-32 upper slab.
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0].color, (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(lines[0].from, (Vec3{0, -1.5f, 0}));
    EXPECT_EQ(lines[0].to, (Vec3{0, -1.5f, 2}));
    EXPECT_EQ(lines[8].color, (Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(lines[14].color, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(lines[21].color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(lines[25].color, (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(lines.back().to.y, 1.5f);

    // A parent adds a line to its far corner and a sphere there.
    Grid& parent = MakeGrid({0, 0, 20});
    g.m_parentGrids.push_back(&parent);
    // Lines pile up across draws, so the buffer is emptied to make the indices count from this
    // draw alone.
    DebugDraw::Clear();
    g.OnDraw();
    ASSERT_GT(DebugDraw::lines().size(), 34u);
    // The parent's line comes right after the border, at the index where the upper slab began
    // before. It ends at z = 30: the parent's 20 plus its m_x of 10.
    EXPECT_EQ(DebugDraw::lines()[25].color, (Color{0, 1, 1, 1}));
    EXPECT_EQ(DebugDraw::lines()[25].from, (Vec3{0, 0, 0}));
    EXPECT_EQ(DebugDraw::lines()[25].to, (Vec3{0, 0, 30}));
    EXPECT_EQ(DebugDraw::lines()[26].color, (Color{0, 1, 1, 1}));

    DebugDraw::Clear();
    // The flag is static and shared by all grids, hence the reset below.
    Grid::m_isShowDraw = false;
    g.OnDraw();
    EXPECT_TRUE(DebugDraw::lines().empty());
    Grid::m_isShowDraw = true;
    DebugDraw::SetEnabled(false);
}

using GridGroupTest = GridGroupFixture;

TEST_F(GridGroupTest, CreateNodeNamesTheGridAfterTheChildCount) {
    Grid* first = group.CreateNode();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Grid_1");
    EXPECT_EQ(first->gameObject().parent(), &group.gameObject());
    EXPECT_EQ(first->gameObject().layer(), LayerNumber(LayerMaskUtil::TileMapGrid));
    EXPECT_EQ(first->m_x, 10);
    // A child without a grid counts too: it is the second child, so the next nodes become Grid_3
    // and Grid_4.
    world.CreateObject("not a grid", &group.gameObject());
    group.CreateNode();
    EXPECT_EQ(group.CreateNode()->name(), "Grid_4");
}

TEST_F(GridGroupTest, GridsInHierarchyOrderAndTheFirstThatHoldsAPosition) {
    Grid& own = group.gameObject().AddComponent<Grid>();
    Grid* a = group.CreateNode();
    Grid* b = group.CreateNode();
    GameObject& nested = world.CreateObject("nested", &a->gameObject());
    Grid& inner = nested.AddComponent<Grid>();
    Grid* hidden = group.CreateNode();
    hidden->gameObject().SetActive(false);
    // The walk is depth first: the group's own object, then each child with its descendants before
    // the next sibling. The inactive grid is skipped.
    EXPECT_EQ(group.GetAllGrid(), (std::vector<Grid*>{&own, a, &inner, b}));

    // All four overlap at the origin's cells: the group's own grid wins.
    EXPECT_EQ(group.IsOnGrid({1, 0, 1}), &own);
    // z = 5 is now outside the group's own grid, so the search moves on to the next one in walk
    // order.
    own.m_x = 1;  // now only 0 < z < 1 is on it
    EXPECT_EQ(group.IsOnGrid({1, 0, 5}), a);
    b->transform().SetPosition({100, 0, 0});
    EXPECT_EQ(group.IsOnGrid({101, 0, 5}), b);
    EXPECT_EQ(group.IsOnGrid({0, 50, 0}), nullptr);
}

TEST_F(GridGroupTest, ElementListsCoverTheLoadedScenesNotOnlyTheGroup) {
    // The brushes come from the shipped brush table.
    const std::filesystem::path previousRoot = Resources::ContentRoot();
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    Grid* grid = group.CreateNode();
    TileDefault& on = Place<TileDefault>("on", {1.5f, 0, 2.5f});
    TileDefault& off = Place<TileDefault>("off", {1.5f, 5, 2.5f});
    TileDefault& unknown = Place<TileDefault>("unknown", {3.5f, 0, 2.5f}, 99);
    TileDefault& inactive = Place<TileDefault>("inactive", {1.5f, 0, 2.5f});
    inactive.gameObject().SetActive(false);
    // None of these objects is a child of the group, yet they are found; only the inactive one is
    // missing.
    EXPECT_EQ(group.GetAllBaseElements(), (std::vector<BaseElement*>{&on, &off, &unknown}));
    EXPECT_EQ(group.GetAllBaseTiles().size(), 3u);
    EXPECT_TRUE(group.GetAllBaseTriggerBoxs().empty());
    // At y = 5 this element is above the slab. The one with id 99 lies on the grid but has no
    // entry in the brush table, so it appears only in the second list.
    EXPECT_EQ(group.GetNotInGrid(), (std::vector<GameObject*>{&off.gameObject()}));
    EXPECT_EQ(group.GetNotContainsKeyObjects(), (std::vector<GameObject*>{&unknown.gameObject()}));

    // "off" has the same x and z as "on" but is not returned, because its height takes it off the
    // grid.
    EXPECT_EQ(group.GetBaseElmentsByGridAddPoint(*grid, Point(1, 2)), (std::vector<BaseElement*>{&on}));
    EXPECT_EQ(group.GetBaseElmentsByGridAddPoint(*grid, Point(3, 2)), (std::vector<BaseElement*>{&unknown}));
    EXPECT_TRUE(group.GetBaseElmentsByGridAddPoint(*grid, Point(2, 2)).empty());
    // Beyond the grid's counts: empty without looking.
    EXPECT_TRUE(group.GetBaseElmentsByGridAddPoint(*grid, Point(1, 11)).empty());
    // x is held to m_y = 21 and z to m_x = 10, so 22 fails on the first and the 11 above fails on
    // the second.
    EXPECT_TRUE(group.GetBaseElmentsByGridAddPoint(*grid, Point(22, 2)).empty());
    Resources::SetContentRoot(previousRoot);
}

TEST_F(GridGroupTest, DestroyChindrensRemovesEveryChildAtOnce) {
    group.CreateNode();
    group.CreateNode();
    GameObject& deep = world.CreateObject("deep", &group.CreateNode()->gameObject());
    // The Ref is taken before the destruction because it can report that its object is gone, which
    // the plain reference cannot.
    Ref<GameObject> deepRef(deep);
    group.DestroyChindrens();
    EXPECT_EQ(group.gameObject().childCount(), 0);
    EXPECT_FALSE(deepRef);
    EXPECT_NE(group.gameObject().GetComponent<GridGroup>(), nullptr);
}

TEST_F(GridGroupTest, DrawingCallsTheToolsCallback) {
    group.OnDraw();  // nothing set: nothing happens
    int calls = 0;
    group.m_callBack = [&] { ++calls; };
    group.OnDraw();
    EXPECT_EQ(calls, 1);
}

}  // namespace
