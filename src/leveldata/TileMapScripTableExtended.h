// Lookups over a level map table's grids and cells. None changes its input;
// a miss is a null result and logs nothing. The results point into the
// list or map searched, so they stay valid while it is not resized.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "leveldata/GridCellData.h"
#include "leveldata/GridData.h"
#include "leveldata/Point.h"

class TileMapScripTableExtended {
public:
    static GridData* GetGridDataByID(std::vector<GridData>& gridDatas, std::int32_t id);
    // The first grid that lists `parentID` among its parents.
    static GridData* GetGridDataByParentID(std::vector<GridData>& gridDatas, std::int32_t parentID);
    // Every grid that lists `parentID`, once per time it lists it.
    static std::vector<GridData*> GetGridDatasByParentID(std::vector<GridData>& gridDatas, std::int32_t parentID);
    static GridCellData* GetGridCellDataByPoint(std::vector<GridCellData>& cells, Point point);
    // A new map of copies of the cells by point; a second cell with the same
    // point throws std::invalid_argument.
    static std::unordered_map<Point, GridCellData> ListToDictionary(const std::vector<GridCellData>& cells);
    static GridCellData* GetGridCellDataByPoint(std::unordered_map<Point, GridCellData>& cells, Point point);
};
