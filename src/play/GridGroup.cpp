/*
 * Finds which grid and cell a position falls in, and turns the level's objects into a table of
 * grids, cells and their contents. The export collects grids and elements in one pass, numbers the
 * grids, writes a record for each, and then has Entry() sort the elements into cells, one kind at
 * a time. Grid numbers tie the steps together: Entry() finds a grid's record by m_id, so the
 * numbers must be set and the records present before it runs. The remaining queries list elements
 * afresh on each call and keep no cache.
 */
#include "play/GridGroup.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>

#include "leveldata/Bson.h"
#include "leveldata/Grid.h"
#include "leveldata/LightingMapManager.h"
#include "leveldata/TileMapScripTable.h"
#include "leveldata/TileMapScripTableExtended.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "play/BaseElement.h"
#include "play/BaseEnemy.h"
#include "play/BaseMidground.h"
#include "play/BaseTile.h"
#include "play/BaseTriggerBox.h"
#include "play/BrushsManager.h"
#include "play/LayerMaskUtil.h"

HB_REGISTER_COMPONENT(GridGroup, Component)

Grid* GridGroup::CreateNode() {
    GameObject& self = gameObject();
    // The child count is read before the new object is attached: a group with 2 children gets
    // "Grid_3".
    GameObject& node = self.world().CreateObject("Grid_" + std::to_string(self.childCount() + 1), &self);
    Grid& grid = node.AddComponent<Grid>();
    node.SetLayer(LayerNumber(LayerMaskUtil::TileMapGrid));
    return &grid;
}

std::vector<Grid*> GridGroup::GetAllGrid() const { return gameObject().GetComponentsInChildren<Grid>(false); }

Grid* GridGroup::IsOnGrid(Vec3 position) const {
    // Where grids overlap the first in hierarchy order wins; Entry() applies the same rule, so
    // both name the same grid.
    for (Grid* grid : GetAllGrid())
        if (grid->IsOnGrid(position)) return grid;
    return nullptr;
}

std::vector<BaseTile*> GridGroup::GetAllBaseTiles() const {
    return gameObject().world().FindObjectsOfType<BaseTile>(false);
}
std::vector<BaseEnemy*> GridGroup::GetAllBaseEnemys() const {
    return gameObject().world().FindObjectsOfType<BaseEnemy>(false);
}
std::vector<BaseMidground*> GridGroup::GetAllBaseMidgrounds() const {
    return gameObject().world().FindObjectsOfType<BaseMidground>(false);
}
std::vector<BaseTriggerBox*> GridGroup::GetAllBaseTriggerBoxs() const {
    return gameObject().world().FindObjectsOfType<BaseTriggerBox>(false);
}
std::vector<BaseElement*> GridGroup::GetAllBaseElements() const {
    return gameObject().world().FindObjectsOfType<BaseElement>(false);
}

namespace {
// What the export reads, from one pass over the world's components (a level
// has far more components than elements, and each pass costs): the active
// grids under the group in the order GetAllGrid gives them, and the active
// tiles, enemies, midgrounds and trigger boxes, each in world order as the
// GetAllBase* lists give them.
struct LevelParts {
    std::vector<Grid*> grids;
    // Tiles, enemies, midgrounds and trigger boxes, in this index order, which is also the order
    // the export writes them in.
    std::array<std::vector<BaseElement*>, 4> kinds;
};

// A grid's place in a depth-first walk from `group`: each step down is
// 1 + the child's index, and the last two entries are 0 and the component's
// index, so an object's components come before its children. Empty when the
// grid is not under the group.
std::vector<std::size_t> WalkOrder(const GameObject& group, const Grid& grid) {
    // Built from the grid upwards and reversed at the end. A grid that is component 1 on the
    // group's second child gives 1, 0, 2 and so the key {2, 0, 1}; one at index 0 on the group
    // itself gives {0, 0} and sorts before it. A grid on that child's first child starts {2, 1},
    // and so comes after its parent's.
    std::vector<std::size_t> key;
    const GameObject* o = &grid.gameObject();
    const auto& comps = o->components();
    for (std::size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == &grid) key.push_back(i);
    key.push_back(0);
    for (; o != &group; o = o->parent()) {
        const GameObject* up = o->parent();
        // The walk passed the top of the hierarchy without meeting the group.
        if (!up) return {};
        const auto& kids = up->children();
        key.push_back(1 + static_cast<std::size_t>(std::find(kids.begin(), kids.end(), o) - kids.begin()));
    }
    std::reverse(key.begin(), key.end());
    return key;
}

LevelParts CollectParts(const GameObject& group) {
    LevelParts parts;
    std::vector<std::pair<std::vector<std::size_t>, Grid*>> grids;
    for (Component* c : group.world().FindObjectsOfType<Component>(false)) {
        // Elements are taken from the whole world, whether under the group or not, while grids
        // outside it are dropped below.
        if (auto* e = ComponentCast<BaseElement>(c)) {
            // The four tests are independent, so an element that matched two kinds would be listed
            // in both.
            if (dynamic_cast<BaseTile*>(e)) parts.kinds[0].push_back(e);
            if (dynamic_cast<BaseEnemy*>(e)) parts.kinds[1].push_back(e);
            if (dynamic_cast<BaseMidground*>(e)) parts.kinds[2].push_back(e);
            if (dynamic_cast<BaseTriggerBox*>(e)) parts.kinds[3].push_back(e);
        } else if (auto* g = ComponentCast<Grid>(c)) {
            if (auto key = WalkOrder(group, *g); !key.empty()) grids.emplace_back(std::move(key), g);
        }
    }
    // Restores depth-first order, as the world's order may differ. No two grids share a key, so
    // the pointers never decide.
    std::sort(grids.begin(), grids.end());
    for (auto& [key, g] : grids) parts.grids.push_back(g);
    return parts;
}
}  // namespace

std::optional<TileMapScripTable> GridGroup::EntryTileMapScripTable(bool isCreateLightingMapData) {
    std::optional<TileMapScripTable> table = TileMapScripTable{};
    LevelParts parts = CollectParts(gameObject());
    const std::vector<Grid*>& grids = parts.grids;
    // All grids are numbered before any parent is read, since a parent may come later in the
    // order. If grid 0 has the grid at place 2 as parent, it must store 2 and not that grid's
    // earlier number.
    for (std::size_t i = 0; i < grids.size(); ++i) grids[i]->m_id = static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < grids.size(); ++i) {
        const Grid& grid = *grids[i];
        GridData data;
        data.m_id = static_cast<std::int32_t>(i);
        for (std::size_t p = 0; p < grid.m_parentGrids.size(); ++p) {
            const Grid* parent = grid.m_parentGrids[p].Get();
            // An empty entry has no number to write, so the export stops with the grid's name and
            // the zero-based entry.
            if (!parent)
                throw std::invalid_argument("grid " + grid.name() + ": entry " + std::to_string(p) +
                                            " of its parent list is empty");
            data.m_parentIds.push_back(parent->m_id);
        }
        data.m_samplingInterval = grid.m_samplingInterval;
        data.m_position = grid.transform().position();
        data.m_rotation = grid.transform().eulerAngles();
        // Height comes from m_x and width from m_y; GetBaseElmentsByGridAddPoint() pairs the axes
        // the same way.
        data.m_height = grid.m_x;
        data.m_width = grid.m_y;
        table->m_gridDatas.push_back(std::move(data));
    }
    // The list of grid records is complete by now and does not grow during these calls. The first
    // kind that fails ends the export without a result.
    for (const std::vector<BaseElement*>& kind : parts.kinds)
        if (!Entry(table, kind, isCreateLightingMapData, grids)) return std::nullopt;
    return table;
}

TileMapScripTable* GridGroup::Entry(std::optional<TileMapScripTable>& table,
                                    const std::vector<BaseElement*>& brushBases, bool isCreateLightingMapData) const {
    // Uses the numbers the grids carry now, so they must already match the table's records.
    return Entry(table, brushBases, isCreateLightingMapData, GetAllGrid());
}

TileMapScripTable* GridGroup::Entry(std::optional<TileMapScripTable>& table,
                                    const std::vector<BaseElement*>& brushBases, bool isCreateLightingMapData,
                                    const std::vector<Grid*>& grids) const {
    // A table emptied by an earlier failed call stays empty and gives null again.
    if (!table) return nullptr;
    // Looked up once per call, not per element: the cells of each grid.
    std::unordered_map<const GridData*, std::unordered_map<Point, std::size_t>> cellIndex;
    // Fills a grid's index on first use from the cells already in the table, so enemies join the
    // cells that tiles made in an earlier call. The keys are addresses of grid records, which stay
    // valid because only the cell lists grow here.
    auto cellsOf = [&](GridData& g) -> std::unordered_map<Point, std::size_t>& {
        auto [it, made] = cellIndex.try_emplace(&g);
        if (made)
            for (std::size_t i = 0; i < g.m_gridCellDatas.size(); ++i)
                it->second.emplace(g.m_gridCellDatas[i].m_point, i);  // the first cell of a point is kept
        return it->second;
    };
    for (BaseElement* element : brushBases) {
        const Vec3 p = element->transform().position();
        Grid* grid = nullptr;
        for (Grid* g : grids)
            if (g->IsOnGrid(p)) {
                grid = g;
                break;
            }
        // A stray element costs only itself; the export carries on with the next one.
        if (!grid) {
            Log::Info("未在网格内" + element->name() + "的数据");
            continue;
        }
        const Point point = grid->GetPointByPosition(p);
        GridData* gridData = TileMapScripTableExtended::GetGridDataByID(table->m_gridDatas, grid->m_id);
        if (!gridData) {
            Log::Info("数据出错,无id为" + std::to_string(grid->m_id) + "的数据");
            // Drops everything added so far, so that a caller cannot take a half-filled table for
            // a finished one.
            table.reset();
            return nullptr;
        }
        auto& index = cellsOf(*gridData);
        // The current cell count is the index the new cell is about to get: with 3 cells stored, a
        // new point is entered as 3 and then appended at 3. A known point keeps its old index and
        // nothing is appended.
        auto [at, added] = index.try_emplace(point, gridData->m_gridCellDatas.size());
        if (added) gridData->m_gridCellDatas.push_back(GridCellData{point, {}});
        // Taken only after the append, which may move the cells in memory.
        GridCellData* cell = &gridData->m_gridCellDatas[at->second];
        SubstanceData s;
        s.m_type = static_cast<std::int32_t>(element->GetTileObjectType());
        s.m_id = element->m_id;
        s.m_position = p;
        s.m_rotation = element->transform().eulerAngles();
        s.m_scale = element->transform().localScale();
        // An element that writes no record leaves the attribute bytes empty.
        if (ReadOrWrite::Record record = element->Write())
            s.m_saveAttributesBytes = Bson::ToBson(*record.type, record.record, false);
        if (isCreateLightingMapData)
            s.m_lightingMapSubstanceGroupData =
                LightingMapManager::GetSubstanceGroupDataBySceneOject(&element->gameObject(), true);
        // Several elements may share a cell; they are kept in the order they were given.
        cell->m_substanceDatas.push_back(std::move(s));
    }
    return &*table;
}

std::vector<GameObject*> GridGroup::GetNotContainsKeyObjects() const {
    std::vector<GameObject*> out;
    for (BaseElement* e : GetAllBaseElements())
        if (!BrushsManager::GetBrushDataByTypeAddBrushID(e->GetTileObjectType(), e->m_id))
            out.push_back(&e->gameObject());
    return out;
}

std::vector<GameObject*> GridGroup::GetNotInGrid() const {
    std::vector<GameObject*> out;
    // IsOnGrid() lists the grids again for each element, so the cost grows with elements times
    // grids.
    for (BaseElement* e : GetAllBaseElements())
        if (!IsOnGrid(e->transform().position())) out.push_back(&e->gameObject());
    return out;
}

std::vector<BaseElement*> GridGroup::GetBaseElmentsByGridAddPoint(const Grid& grid, Point point) const {
    std::vector<BaseElement*> out;
    // The axes cross over here: the point's m_y is held against m_x and its m_x against m_y.
    if (point.m_y > grid.m_x || point.m_x > grid.m_y) return out;
    for (BaseElement* e : GetAllBaseElements()) {
        Vec3 p = e->transform().position();
        // Being on the grid is tested first, so a position outside it is not turned into a cell
        // that happens to match.
        if (grid.IsOnGrid(p) && grid.GetPointByPosition(p) == point) out.push_back(e);
    }
    return out;
}

void GridGroup::DestroyChindrens() {
    // Collected first: destroying detaches the child from the list being walked.
    const auto& kids = gameObject().children();
    std::vector<GameObject*> children(kids.begin(), kids.end());
    for (GameObject* child : children) gameObject().world().DestroyImmediate(child);
}

void GridGroup::OnDraw() const {
    // Calling an empty std::function throws, and the callback is unset unless the tool has
    // supplied one.
    if (m_callBack) m_callBack();
}
