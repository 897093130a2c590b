// One entry of the authoring tool's brush buffer.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

struct BrushBufferData {
    std::int32_t m_type = 0;
    std::int32_t m_id = 0;
    std::int32_t m_size = 0;

    static const TypeDesc& Reflect();
};
