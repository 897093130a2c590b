// The level map table: one authored level as data, built by the map export.
#pragma once

#include <vector>

#include "leveldata/GridData.h"
#include "platform/Reflection.h"

struct TileMapScripTable {
    // One entry per grid, in grid id order.
    std::vector<GridData> m_gridDatas;

    static const TypeDesc& Reflect();
};
