// The brush buffer the authoring tool keeps beside a level map table. The
// game itself only creates it with its defaults.
#pragma once

#include <cstdint>
#include <vector>

#include "leveldata/BrushBufferData.h"
#include "platform/Reflection.h"

struct BrushBufferScripTabel {
    std::int32_t inRowNum = 40;
    std::vector<BrushBufferData> brushBufferDataList;

    static const TypeDesc& Reflect();
};
