/*
 * Finds grids by id or parent and cells by point, scanning lists from the front or using a hashed
 * map built from the cells. The single-result list lookups settle duplicates by taking the first
 * match, whereas building the map refuses a repeated point. The map holds copies, so a cell
 * changed through it leaves the list as it was.
 */
#include "leveldata/TileMapScripTableExtended.h"

#include <algorithm>
#include <stdexcept>

GridData* TileMapScripTableExtended::GetGridDataByID(std::vector<GridData>& gridDatas, std::int32_t id) {
    for (GridData& g : gridDatas)
        if (g.m_id == id) return &g;
    return nullptr;
}

GridData* TileMapScripTableExtended::GetGridDataByParentID(std::vector<GridData>& gridDatas, std::int32_t parentID) {
    for (GridData& g : gridDatas)
        if (std::find(g.m_parentIds.begin(), g.m_parentIds.end(), parentID) != g.m_parentIds.end()) return &g;
    return nullptr;
}

std::vector<GridData*> TileMapScripTableExtended::GetGridDatasByParentID(std::vector<GridData>& gridDatas,
                                                                         std::int32_t parentID) {
    std::vector<GridData*> out;
    // The inner loop does not stop at a match: a grid with parents {2, 5, 2} is returned twice for
    // parent 2.
    for (GridData& g : gridDatas)
        for (std::int32_t id : g.m_parentIds)
            if (id == parentID) out.push_back(&g);
    return out;
}

GridCellData* TileMapScripTableExtended::GetGridCellDataByPoint(std::vector<GridCellData>& cells, Point point) {
    for (GridCellData& c : cells)
        if (c.m_point == point) return &c;
    return nullptr;
}

std::unordered_map<Point, GridCellData> TileMapScripTableExtended::ListToDictionary(
    const std::vector<GridCellData>& cells) {
    std::unordered_map<Point, GridCellData> out;
    for (const GridCellData& c : cells)
        if (!out.emplace(c.m_point, c).second) throw std::invalid_argument("two cells at " + c.m_point.ToString());
    return out;
}

GridCellData* TileMapScripTableExtended::GetGridCellDataByPoint(std::unordered_map<Point, GridCellData>& cells,
                                                                Point point) {
    auto it = cells.find(point);
    return it == cells.end() ? nullptr : &it->second;
}
