// The kinds of level element, as stored in the level map table.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

HB_ENUM(TileObjectType, (Tile, 0), (Enemy, 1), (Midground, 2), (Trigger, 3))
