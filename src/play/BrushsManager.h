// The registry of every brush, by element kind and brush id, read from the
// brush table "Brush/Brushs.json" in the content folder on first use and
// never changed afterwards. Adding a brush is a row there (and its template).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "leveldata/BrushData.h"
#include "play/TileObjectType.h"

class BaseElement;

class BrushsManager {
public:
    using BrushMap = std::map<std::int32_t, BrushData>;

    // One map per kind, filled in the table's row order.
    struct BrushTable {
        BrushMap m_tileBrushs;
        BrushMap m_enemyBrushs;
        BrushMap m_midgroundBrushs;
        BrushMap m_triggerBoxBrushs;
        // Null for an unknown kind.
        BrushMap* ForType(TileObjectType tileType);
    };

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

    // The brushes of a brush table's text: {"Tile": [{"id": 1, "template":
    // "Brush/Tile/TileTop", "class": "TileDefault"}, ...], "Enemy": [...],
    // "Midground": [...], "Trigger": [...]}. A row that is not a brush (a
    // missing or mistyped field, a class that is no registered element, an
    // id taken in its kind) is an error line naming `file` and the row, and is
    // left out; the others are kept.
    static BrushTable ReadTable(std::string_view text, const std::string& file);
};
