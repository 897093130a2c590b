// The project's physics layer numbers. Their names are registered with the
// physics layer table at start-up, so scenes and logs can use either.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

HB_ENUM(LayerMaskUtil, (TileMapGrid, 8), (Ground, 9), (Enemy, 10), (Trigger, 11), (Role, 12), (Background, 13))

constexpr int LayerNumber(LayerMaskUtil layer) { return static_cast<int>(layer); }

// Names layers 8 to 13 in the physics layer table. Runs at start-up; calling
// it again is harmless.
void RegisterLayerMaskNames();
