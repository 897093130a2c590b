// The two UI layers; views on Second are drawn above views on First.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

enum class UILayers : std::int32_t {
    First = 0,
    Second = 1,
};
HB_REFLECT_ENUM(UILayers, {"First", 0}, {"Second", 1})
