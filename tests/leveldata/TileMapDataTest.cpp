/*
 * Checks the plain records behind a tile map: Point's arithmetic, text and hash, the lookup
 * helpers over grids and cells, the defaults, and a whole table's way through Bson and back. The
 * lookups return pointers into the container they are given, or null when nothing matches, so a
 * result holds only until that container is changed. A Point's text form is also the key under
 * which a dictionary cell is encoded, which ties the parsing rules tested last to the table's
 * stored form.
 */
#include <gtest/gtest.h>

#include <climits>
#include <unordered_set>
#include <utility>

#include "BsonTestSupport.h"
#include "leveldata/BrushBufferScripTabel.h"
#include "leveldata/Bson.h"
#include "leveldata/Point.h"
#include "leveldata/TileMapScripTable.h"
#include "leveldata/TileMapScripTableExtended.h"
#include "platform/Log.h"

namespace {

// Has the same members as a Point but is another type, to show that Equals looks at the type and
// not just at the values.
struct LookAlike {
    std::int32_t m_x = 0, m_y = 0;
};

TEST(Point, SumTextEqualityAndHash) {
    Point sum = Point(3, 5) + Point(-4, 1);
    EXPECT_EQ(sum, Point(-1, 6));
    EXPECT_EQ(sum.ToString(), "Point(-1,6)");
    EXPECT_EQ(Point(3, -1).ToString(), "Point(3,-1)");
    // Both coordinates wrap around at the int limits. Plain signed overflow is undefined in C++,
    // so the sum must not rely on it.
    EXPECT_EQ(Point(INT_MAX, INT_MIN) + Point(1, -1), Point(INT_MIN, INT_MAX));

    EXPECT_TRUE(Point(0, 0).Equals(Point(0, 0)));
    EXPECT_FALSE(Point(0, 0).Equals(Point(0, 1)));
    // An empty any holds no Point and so compares unequal; no exception comes out.
    EXPECT_FALSE(Point(0, 0).Equals(std::any{}));
    EXPECT_FALSE(Point(0, 0).Equals(LookAlike{}));
    EXPECT_FALSE(Point(0, 0).Equals(std::pair<int, int>{0, 0}));
    EXPECT_TRUE(Point(2, 3) != Point(3, 2));

    EXPECT_EQ(Point(7, -7).GetHashCode(), Point(7, -7).GetHashCode());
    // The repeated (1, 2) collapses, while (2, 1) stays a separate entry: the order of the
    // coordinates matters.
    std::unordered_set<Point> set{{1, 2}, {2, 1}, {1, 2}};
    EXPECT_EQ(set.size(), 2u);
}

// Each grid's id is its index in the list, so the parent numbers given by a test can be read as
// positions.
std::vector<GridData> GridsWithParents(std::vector<std::vector<std::int32_t>> parents) {
    std::vector<GridData> grids;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        GridData g;
        g.m_id = static_cast<std::int32_t>(i);
        g.m_parentIds = parents[i];
        grids.push_back(g);
    }
    return grids;
}

TEST(TileMapScripTableExtended, GridLookups) {
    // Grid 0 is its own parent, grid 1 names 0 twice, and grid 2 names 1.
    auto grids = GridsWithParents({{0}, {0, 0}, {1}});
    std::vector<GridData*> children = TileMapScripTableExtended::GetGridDatasByParentID(grids, 0);
    // There is one result per matching parent entry, not per grid, so grid 1 appears twice.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], &grids[0]);
    EXPECT_EQ(children[1], &grids[1]);
    EXPECT_EQ(children[2], &grids[1]);
    EXPECT_TRUE(TileMapScripTableExtended::GetGridDatasByParentID(grids, 5).empty());

    // The singular form stops at the first grid that names the parent, which for 0 is grid 0
    // itself.
    EXPECT_EQ(TileMapScripTableExtended::GetGridDataByParentID(grids, 1), &grids[2]);
    EXPECT_EQ(TileMapScripTableExtended::GetGridDataByParentID(grids, 0), &grids[0]);
    EXPECT_EQ(TileMapScripTableExtended::GetGridDataByParentID(grids, 9), nullptr);

    grids[2].m_id = 1;  // two grids with id 1: the first wins
    EXPECT_EQ(TileMapScripTableExtended::GetGridDataByID(grids, 1), &grids[1]);
    EXPECT_EQ(TileMapScripTableExtended::GetGridDataByID(grids, 4), nullptr);
    std::vector<GridData> none;
    EXPECT_EQ(TileMapScripTableExtended::GetGridDataByID(none, 0), nullptr);
}

TEST(TileMapScripTableExtended, CellLookups) {
    std::vector<GridCellData> cells;
    std::unordered_map<Point, GridCellData> emptyMap;
    EXPECT_EQ(TileMapScripTableExtended::GetGridCellDataByPoint(cells, Point(0, 0)), nullptr);
    EXPECT_EQ(TileMapScripTableExtended::GetGridCellDataByPoint(emptyMap, Point(0, 0)), nullptr);

    for (Point p : {Point(2, 7), Point(0, 0), Point(7, 2)}) {
        GridCellData c;
        c.m_point = p;
        // The number of substances equals the cell's x, giving sizes 2, 0 and 7, so a found cell
        // can be told from the others by its size alone.
        c.m_substanceDatas.resize(static_cast<std::size_t>(p.m_x));
        cells.push_back(c);
    }
    EXPECT_EQ(TileMapScripTableExtended::GetGridCellDataByPoint(cells, Point(7, 2)), &cells[2]);
    // Sharing only x with the cell (2, 7) is not a match.
    EXPECT_EQ(TileMapScripTableExtended::GetGridCellDataByPoint(cells, Point(2, 2)), nullptr);

    auto map = TileMapScripTableExtended::ListToDictionary(cells);
    ASSERT_EQ(map.size(), 3u);
    GridCellData* found = TileMapScripTableExtended::GetGridCellDataByPoint(map, Point(2, 7));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_substanceDatas.size(), 2u);
    EXPECT_EQ(TileMapScripTableExtended::GetGridCellDataByPoint(map, Point(1, 1)), nullptr);

    cells.push_back(cells[0]);
    // A second cell at (2, 7) makes the conversion throw, so neither of the two is dropped
    // silently.
    EXPECT_THROW(TileMapScripTableExtended::ListToDictionary(cells), std::invalid_argument);
}

TEST(TileMapData, NewRecordsHaveTheirDefaults) {
    GridData g;
    EXPECT_EQ(g.m_samplingInterval, 3.0f);
    EXPECT_EQ(g.m_id, 0);
    EXPECT_TRUE(g.m_parentIds.empty());
    EXPECT_TRUE(g.m_gridCellDatas.empty());
    EXPECT_TRUE(g.m_gridCellDatasDictionary.empty());
    BrushBufferScripTabel b;
    EXPECT_EQ(b.inRowNum, 40);
    EXPECT_TRUE(b.brushBufferDataList.empty());
    BrushBufferData d;
    // The sum is a short test that the three fields start at zero.
    EXPECT_EQ(d.m_type + d.m_id + d.m_size, 0);
    SubstanceData s;
    // New settings bytes are absent, which is distinct from an empty byte list.
    EXPECT_FALSE(s.m_saveAttributesBytes);
    EXPECT_TRUE(s.m_lightingMapSubstanceGroupData.m_lightingMapSubstanceDatas.empty());
}

TEST(TileMapData, ATableKeepsEveryStoredFieldThroughItsEncoding) {
    CaptureLog log;
    TileMapScripTable table;
    GridData g;
    g.m_id = 0;
    g.m_parentIds = {1, 1};
    g.m_samplingInterval = 2.5f;
    g.m_position = {1, 2, 3};
    g.m_rotation = {0, 90, 0};
    g.m_height = 10;
    g.m_width = 21;
    GridCellData cell;
    cell.m_point = {2, 7};
    SubstanceData s;
    s.m_type = 3;
    s.m_id = 7;
    s.m_position = {2.5f, 0, 7.5f};
    s.m_scale = {1, 1, 1};
    s.m_saveAttributesBytes = std::vector<std::uint8_t>{0x1B, 0, 0, 0, 0};
    LightingMapSubstanceData light;
    light.m_lightmapIndex = 2;
    light.m_lightmapScaleOffset = {0.5f, 0.5f, 0.25f, 0};
    s.m_lightingMapSubstanceGroupData.m_lightingMapSubstanceDatas = {light};
    // The second, default substance has no settings bytes, to check that an absent value comes
    // back absent.
    cell.m_substanceDatas = {s, SubstanceData{}};
    g.m_gridCellDatas = {cell};
    g.m_gridCellDatasDictionary = TileMapScripTableExtended::ListToDictionary(g.m_gridCellDatas);
    // The index operator adds a cell that the list does not have, so the list and the dictionary
    // must be stored separately: one cell in the first, two in the second. Its negative x also
    // puts a minus sign into a key.
    g.m_gridCellDatasDictionary[Point(-3, 1)].m_point = Point(-3, 1);
    table.m_gridDatas = {g, GridData{}};

    auto bytes = Bson::ToBson(table, false);
    ASSERT_TRUE(bytes);
    TileMapScripTable back = Bson::ToObject<TileMapScripTable>(*bytes);
    ASSERT_EQ(back.m_gridDatas.size(), 2u);
    const GridData& bg = back.m_gridDatas[0];
    EXPECT_EQ(bg.m_parentIds, g.m_parentIds);
    EXPECT_EQ(bg.m_samplingInterval, 2.5f);
    EXPECT_EQ(bg.m_position, g.m_position);
    EXPECT_EQ(bg.m_rotation, g.m_rotation);
    EXPECT_EQ(bg.m_height, 10);
    EXPECT_EQ(bg.m_width, 21);
    ASSERT_EQ(bg.m_gridCellDatas.size(), 1u);
    EXPECT_EQ(bg.m_gridCellDatas[0].m_point, Point(2, 7));
    ASSERT_EQ(bg.m_gridCellDatas[0].m_substanceDatas.size(), 2u);
    const SubstanceData& bs = bg.m_gridCellDatas[0].m_substanceDatas[0];
    EXPECT_EQ(bs.m_type, 3);
    EXPECT_EQ(bs.m_id, 7);
    EXPECT_EQ(bs.m_position, s.m_position);
    EXPECT_EQ(bs.m_scale, s.m_scale);
    EXPECT_EQ(bs.m_saveAttributesBytes, s.m_saveAttributesBytes);
    EXPECT_EQ(bs.m_lightingMapSubstanceGroupData, s.m_lightingMapSubstanceGroupData);
    EXPECT_FALSE(bg.m_gridCellDatas[0].m_substanceDatas[1].m_saveAttributesBytes);
    ASSERT_EQ(bg.m_gridCellDatasDictionary.size(), 2u);
    EXPECT_EQ(bg.m_gridCellDatasDictionary.at(Point(2, 7)).m_substanceDatas.size(), 2u);
    EXPECT_EQ(bg.m_gridCellDatasDictionary.at(Point(-3, 1)).m_point, Point(-3, 1));
    EXPECT_TRUE(back.m_gridDatas[1].m_gridCellDatasDictionary.empty());
    EXPECT_TRUE(log.lines.empty());
    // The same bytes twice: the dictionary is written in a fixed order.
    EXPECT_EQ(Bson::ToBson(back, false), bytes);
}

TEST(TileMapData, ADictionaryKeyThatIsNoPointIsRefused) {
    using Cells = std::unordered_map<Point, GridCellData>;
    // The keys fail for different reasons: a missing bracket, a space, a leading zero, a number
    // beyond 32 bits, a missing name. Being this strict leaves a point a single accepted spelling,
    // so two different keys cannot mean the same cell.
    for (const char* key : {"Point(1,2", "Point(1, 2)", "Point(01,2)", "Point(1,99999999999)", "(1,2)", ""}) {
        // The value after the key is the same five bytes that a record without members encodes to
        // elsewhere in these tests, which leaves the key as the thing refused.
        bsontest::Bytes body = bsontest::Cat({bsontest::Name(key), bsontest::Hex("1B 00 00 00 00")});
        bsontest::Bytes bytes =
            bsontest::Cat({bsontest::Hex("1B"), {static_cast<std::uint8_t>(body.size()), 0, 0, 0}, body});
        EXPECT_THROW(Bson::ToObject<Cells>(bytes), std::invalid_argument) << key;
    }
    // The lowest int is still read, so the range check must allow for one more negative value than
    // positive ones.
    EXPECT_EQ(Point::FromString("Point(-2147483648,7)"), Point(INT_MIN, 7));
}

}  // namespace
