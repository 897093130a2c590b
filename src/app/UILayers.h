// The two UI layers; views on Second are drawn above views on First.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

HB_ENUM(UILayers, (First, 0), (Second, 1))
