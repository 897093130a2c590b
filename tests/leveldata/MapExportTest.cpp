/*
 * Checks the export that turns a grid group and the elements in the world into a
 * TileMapScripTable. The grids are numbered in hierarchy order, and that number goes both onto the
 * component and into its record, where it also serves for parent links. Elements are then filed
 * kind by kind into a cell of the grid that holds them, with a cell record made when its first
 * element arrives. An element on no grid is logged and dropped, whereas a missing grid record or a
 * null parent makes the operation fail.
 */
#include <gtest/gtest.h>

#include "GridGroupFixture.h"
#include "leveldata/Bson.h"
#include "leveldata/Grid.h"
#include "leveldata/TileMapScripTable.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "play/EnemyDefault.h"
#include "play/GridGroup.h"
#include "play/MidgroundDefault.h"
#include "play/TileDefault.h"
#include "play/TriggerBoxJump.h"
#include "play/TriggerBoxWin.h"

namespace {

class MapExportTest : public GridGroupFixture {
protected:
    // Searches the grid's cells one by one and returns a reference into the table, valid while the
    // table is left unchanged. A missing cell adds a failure without stopping the test and yields
    // a static empty list, since a reference has to refer to something. A grid index out of range
    // throws from at().
    std::vector<SubstanceData>& CellOf(TileMapScripTable& t, std::size_t grid, Point p) {
        for (GridCellData& c : t.m_gridDatas.at(grid).m_gridCellDatas)
            if (c.m_point == p) return c.m_substanceDatas;
        ADD_FAILURE() << "no cell " << p.ToString() << " on grid " << grid;
        static std::vector<SubstanceData> none;
        return none;
    }
};

TEST_F(MapExportTest, GridsBecomeGridRecordsInHierarchyOrder) {
    Grid* a = group.CreateNode();
    Grid* b = group.CreateNode();
    Grid* c = group.CreateNode();
    a->m_id = 17;  // renumbered by the export
    b->transform().SetPosition({5, 1, 2});
    b->transform().SetEulerAngles({0, 90, 0});
    b->m_x = 4;
    b->m_y = 6;
    b->m_samplingInterval = 2;
    // Repeats and order are kept: with b numbered 1 and a numbered 0 this becomes {1, 1, 0}. The
    // old id 17 must not show up here.
    c->m_parentGrids = {b, b, a};

    auto table = group.EntryTileMapScripTable(false);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->m_gridDatas.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(table->m_gridDatas[i].m_id, static_cast<std::int32_t>(i));
    EXPECT_EQ(a->m_id, 0);
    EXPECT_EQ(c->m_id, 2);
    const GridData& gb = table->m_gridDatas[1];
    EXPECT_EQ(gb.m_position, (Vec3{5, 1, 2}));
    // Compared approximately, because the angles may pick up rounding on the way through the
    // transform.
    EXPECT_TRUE(Vec3::Approx(gb.m_rotation, {0, 90, 0}));
    // The height is taken from m_x and the width from m_y.
    EXPECT_EQ(gb.m_height, 4);
    EXPECT_EQ(gb.m_width, 6);
    EXPECT_EQ(gb.m_samplingInterval, 2.0f);
    EXPECT_EQ(table->m_gridDatas[2].m_parentIds, (std::vector<std::int32_t>{1, 1, 0}));
    EXPECT_TRUE(table->m_gridDatas[0].m_gridCellDatas.empty());

    // Unchanged hierarchy, same ids.
    auto again = group.EntryTileMapScripTable(false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_gridDatas[2].m_parentIds, table->m_gridDatas[2].m_parentIds);
    EXPECT_EQ(b->m_id, 1);
}

// The export numbers grids in the order a walk of the group's hierarchy meets
// them (GetAllGrid's), not in the order they were made; inactive ones and
// grids outside the group are left out.
TEST_F(MapExportTest, GridOrderIsTheHierarchysNotTheMakingOrder) {
    Grid* a = group.CreateNode();
    Grid* b = group.CreateNode();
    Grid* c = group.CreateNode();
    GameObject& holder = world.CreateObject("holder", &group.gameObject());
    Grid& nested = world.CreateObject("nested", &holder).AddComponent<Grid>();
    Grid& second = holder.AddComponent<Grid>();  // on the holder, before its child's
    Grid& off = world.CreateObject("off", &group.gameObject()).AddComponent<Grid>();
    off.gameObject().SetActive(false);
    world.CreateObject("outside").AddComponent<Grid>();
    Grid& own = group.gameObject().AddComponent<Grid>();  // the group's own object comes first
    // The children go from a, b, c, holder, off to c, holder, a, b, off; a then moves under
    // holder, behind nested. The walk is therefore own, c, second, nested, a, b.
    c->gameObject().SetAsFirstSibling();
    holder.SetSiblingIndex(1);
    a->gameObject().SetParent(&holder);

    const std::vector<Grid*> walk = group.GetAllGrid();
    // The walk is first checked against a written-out list, so that the id loop below compares
    // with a known order and not merely with itself.
    ASSERT_EQ(walk, (std::vector<Grid*>{&own, c, &second, &nested, a, b}));
    auto table = group.EntryTileMapScripTable(false);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->m_gridDatas.size(), walk.size());
    for (std::size_t i = 0; i < walk.size(); ++i) EXPECT_EQ(walk[i]->m_id, static_cast<std::int32_t>(i)) << i;
}

TEST_F(MapExportTest, ElementsGoToTheirCellsKindByKind) {
    group.CreateNode();
    Grid* far = group.CreateNode();
    // This grid covers world z from 100 to 110, so the enemy at z = 100.5 falls in its cell (0,
    // 0).
    far->transform().SetPosition({0, 0, 100});
    // The trigger is placed first, in the same cell as a tile.
    TriggerBoxWin& win = Place<TriggerBoxWin>("win", {2.5f, 1.4f, 7.999f}, 7);
    win.m_data.listenDistance = 1;
    win.m_data.animDistance = 2;
    Place<TileDefault>("tile", {2.2f, 0, 7.1f}, 1);
    Place<TileDefault>("tile2", {2.9f, 0, 7.9f}, 3);
    Place<EnemyDefault>("enemy", {0.5f, 0, 100.5f}, 2);
    Place<MidgroundDefault>("mid", {4.5f, 0, 1.5f}, 1);
    TileDefault& rotated = Place<TileDefault>("rotated", {6.5f, 0, 1.5f}, 4);
    rotated.transform().SetEulerAngles({0, 90, 0});
    rotated.transform().SetLocalScale({2, 1, 1});

    CaptureLog log;
    auto table = group.EntryTileMapScripTable(false);
    ASSERT_TRUE(table);
    // An empty log shows that all six elements found a grid.
    EXPECT_TRUE(log.lines.empty());
    ASSERT_EQ(table->m_gridDatas.size(), 2u);
    // Cells in the order first met: tiles (7,... then 6,1), then the midground's.
    const auto& cells = table->m_gridDatas[0].m_gridCellDatas;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].m_point, Point(2, 7));
    EXPECT_EQ(cells[1].m_point, Point(6, 1));
    EXPECT_EQ(cells[2].m_point, Point(4, 1));

    auto& shared = CellOf(*table, 0, Point(2, 7));
    // The two tiles come first in placing order, and the trigger follows although it was placed
    // before them. The type numbers match the kind order: tile 0, enemy 1, midground 2, trigger 3.
    ASSERT_EQ(shared.size(), 3u);
    EXPECT_EQ(shared[0].m_type, 0);
    EXPECT_EQ(shared[0].m_id, 1);
    EXPECT_EQ(shared[1].m_id, 3);
    EXPECT_EQ(shared[2].m_type, 3);
    EXPECT_EQ(shared[2].m_id, 7);
    EXPECT_EQ(shared[2].m_position, (Vec3{2.5f, 1.4f, 7.999f}));
    EXPECT_FALSE(shared[0].m_saveAttributesBytes) << "tiles have no settings record";
    ASSERT_TRUE(shared[2].m_saveAttributesBytes);
    // The stored bytes are exactly the component's m_data encoded on its own, so the record can be
    // decoded without the rest of the table.
    EXPECT_EQ(shared[2].m_saveAttributesBytes, Bson::ToBson(win.m_data, false));
    EXPECT_EQ(shared[2].m_saveAttributesBytes->size(), 43u);
    auto back = Bson::ToObject<TriggerBoxWin::Data>(*shared[2].m_saveAttributesBytes);
    EXPECT_EQ(back.animDistance, 2.0f);

    auto& turned = CellOf(*table, 0, Point(6, 1));
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_TRUE(Vec3::Approx(turned[0].m_rotation, {0, 90, 0})) << ToString(turned[0].m_rotation);
    EXPECT_EQ(turned[0].m_scale, (Vec3{2, 1, 1}));

    auto& enemy = CellOf(*table, 1, Point(0, 0));
    ASSERT_EQ(enemy.size(), 1u);
    EXPECT_EQ(enemy[0].m_type, 1);
    EXPECT_EQ(CellOf(*table, 0, Point(4, 1))[0].m_type, 2);
}

TEST_F(MapExportTest, ElementsOnNoGridAreLoggedAndLeftOut) {
    group.CreateNode();
    // The slab's bounds are exclusive, so y = 1.5 counts as off the grid, the same rule IsOnGrid
    // follows.
    Place<TileDefault>("Stray", {2.5f, 1.5f, 7});  // exactly on the slab face
    Place<TileDefault>("Kept", {2.5f, 0, 7});
    CaptureLog log;
    auto table = group.EntryTileMapScripTable(false);
    ASSERT_TRUE(table);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "未在网格内Stray的数据");
    // A stray element is reported at Info level only, and the table is still returned with the
    // other tile in it.
    EXPECT_EQ(log.lines[0].level, LogLevel::Info);
    ASSERT_EQ(table->m_gridDatas[0].m_gridCellDatas.size(), 1u);
    EXPECT_EQ(table->m_gridDatas[0].m_gridCellDatas[0].m_substanceDatas.size(), 1u);
}

TEST_F(MapExportTest, EntryIntoATableWithoutTheGridEmptiesIt) {
    group.CreateNode();
    BaseElement& tile = Place<TileDefault>("t", {1, 0, 1});
    std::optional<TileMapScripTable> table = TileMapScripTable{};
    CaptureLog log;
    // The new grid has id 0, and the table has no record with that id. Entry then resets the
    // caller's optional as well as returning null, so anything gathered in the table earlier is
    // lost.
    EXPECT_EQ(group.Entry(table, {&tile}, false), nullptr);
    EXPECT_FALSE(table);
    EXPECT_TRUE(log.Contains("数据出错,无id为0的数据"));
    EXPECT_EQ(group.Entry(table, {&tile}, false), nullptr);  // nothing to add to

    // With the grid's record in place the element is added.
    table = TileMapScripTable{};
    // A default GridData has id 0, which is what matches it to the grid.
    table->m_gridDatas.push_back(GridData{});
    TileMapScripTable* result = group.Entry(table, {&tile}, false);
    // The result points at the table inside the caller's optional, not at a copy.
    ASSERT_EQ(result, &*table);
    EXPECT_EQ(table->m_gridDatas[0].m_gridCellDatas.size(), 1u);
}

TEST_F(MapExportTest, AnEmptyParentEntryFailsTheExport) {
    Grid* a = group.CreateNode();
    Grid* b = group.CreateNode();
    // A null slot is not skipped: the whole export throws instead of writing a shorter parent
    // list.
    b->m_parentGrids = {a, nullptr};
    EXPECT_THROW(group.EntryTileMapScripTable(false), std::invalid_argument);
}

TEST_F(MapExportTest, LightingDataOnlyWhenAsked) {
    group.CreateNode();
    TileDefault& tile = Place<TileDefault>("lit", {1.5f, 0, 1.5f});
    MeshRenderer& r = world.CreateObject("model", &tile.gameObject()).AddComponent<MeshRenderer>();
    r.lightmapIndex = 3;
    r.lightmapScaleOffset = {0.5f, 0.5f, 0, 0.5f};
    // This renderer is added after the child's, yet its entry comes first, because the walk starts
    // at the element's own object.
    tile.gameObject().AddComponent<MeshRenderer>().lightmapIndex = 1;

    auto plain = group.EntryTileMapScripTable(false);
    ASSERT_TRUE(plain);
    // Without the flag the group stays empty even though the renderers carry lightmap values.
    EXPECT_TRUE(CellOf(*plain, 0, Point(1, 1))[0].m_lightingMapSubstanceGroupData.m_lightingMapSubstanceDatas.empty());

    auto lit = group.EntryTileMapScripTable(true);
    ASSERT_TRUE(lit);
    const auto& entries = CellOf(*lit, 0, Point(1, 1))[0].m_lightingMapSubstanceGroupData.m_lightingMapSubstanceDatas;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].m_lightmapIndex, 1);  // the element's own renderer first
    EXPECT_EQ(entries[1].m_lightmapIndex, 3);
    EXPECT_EQ(entries[1].m_lightmapScaleOffset, (Vec4{0.5f, 0.5f, 0, 0.5f}));
}

TEST_F(MapExportTest, AbsentSettingsRecordMembersAreLeftOut) {
    group.CreateNode();
    TriggerBoxJump& jump = Place<TriggerBoxJump>("jump", {1.5f, 0, 1.5f}, 2);
    // With its jumpData gone the record still encodes to five bytes, so the attribute is present
    // and not an absent optional.
    jump.m_data.jumpData.reset();
    auto table = group.EntryTileMapScripTable(false);
    ASSERT_TRUE(table);
    EXPECT_EQ(CellOf(*table, 0, Point(1, 1))[0].m_saveAttributesBytes, (std::vector<std::uint8_t>{0x1B, 0, 0, 0, 0}));
}

}  // namespace
