// One occupied cell of a grid and the elements placed in it, in export order.
#pragma once

#include <vector>

#include "leveldata/Point.h"
#include "leveldata/SubstanceData.h"
#include "platform/Reflection.h"

struct GridCellData {
    // x along the grid's local x axis, y along its local z axis.
    Point m_point;
    std::vector<SubstanceData> m_substanceDatas;

    static const TypeDesc& Reflect();
};
