// The fixed registry of every brush, by element kind and brush id. Built on
// first use and never changed afterwards.
#pragma once

#include <cstdint>
#include <map>

#include "leveldata/BrushData.h"
#include "play/TileObjectType.h"

class BaseElement;

class BrushsManager {
public:
    using BrushMap = std::map<std::int32_t, BrushData>;

    // The registry's own map for the kind (callers must not change it); for
    // any other value an empty map.
    static const BrushMap& GetBrushDatasByType(TileObjectType tileType);
    // Null when the kind or the id names no brush.
    static const BrushData* GetBrushDataByTypeAddBrushID(TileObjectType tileType, std::int32_t id);
    // A copy of the brush's template at the top level of the current world,
    // with its element (one of the brush's class is added when the template
    // has none) numbered with the brush id. Null for a null brush, or when the
    // template cannot be loaded (the loader logs why).
    static BaseElement* CreateElement(const BrushData* brushData);
};
