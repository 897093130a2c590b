// One grid of a level map table.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "leveldata/GridCellData.h"
#include "leveldata/Point.h"
#include "platform/Math.h"
#include "platform/Reflection.h"

struct GridData {
    // Equal to the grid's index in the table when built by the export.
    std::int32_t m_id = 0;
    // The parent grids' ids, in the order the grid lists its parents.
    std::vector<std::int32_t> m_parentIds;
    // An element is on the grid when its height above the plane is within
    // half of this either way.
    float m_samplingInterval = 3.0f;
    // World position of the corner of cell (0, 0).
    Vec3 m_position;
    // World rotation as Euler angles in degrees.
    Vec3 m_rotation;
    // Cell counts along local z (the grid's m_x) and local x (its m_y).
    std::int32_t m_height = 0;
    std::int32_t m_width = 0;
    // Occupied cells in the order the export first met them.
    std::vector<GridCellData> m_gridCellDatas;
    // An index of the cells by point, stored with the rest (keys in their
    // text form, "Point(3,-1)"). The export leaves it empty;
    // TileMapScripTableExtended::ListToDictionary builds one.
    std::unordered_map<Point, GridCellData> m_gridCellDatasDictionary;

    static const TypeDesc& Reflect();
};
