// The level's grid root. In the authoring tool it creates grids, finds the
// grid and cell of a position, lists misplaced elements and exports the level
// as its level map table; at run time it only lists the level's elements for
// the map controller.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "leveldata/Point.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Reflection.h"

class BaseElement;
class BaseEnemy;
class BaseMidground;
class BaseTile;
class BaseTriggerBox;
class GameObject;
class Grid;
struct TileMapScripTable;

class GridGroup : public Component {
    HB_COMPONENT(GridGroup)
public:
    using CallBack = std::function<void()>;
    // Set by the authoring tool; called when the group draws itself.
    CallBack m_callBack;

    // A new child grid named "Grid_<child count + 1>" on the "TileMapGrid" layer.
    Grid* CreateNode();
    // Every grid on an active object of the group's subtree, the group's own
    // object included, depth first.
    std::vector<Grid*> GetAllGrid() const;
    // The first grid in hierarchy order that has the position on it; null if none.
    Grid* IsOnGrid(Vec3 position) const;

    // Every element of the kind on an active object of the loaded scenes,
    // whether or not it is under the group, in the engine's order.
    std::vector<BaseTile*> GetAllBaseTiles() const;
    std::vector<BaseEnemy*> GetAllBaseEnemys() const;
    std::vector<BaseMidground*> GetAllBaseMidgrounds() const;
    std::vector<BaseTriggerBox*> GetAllBaseTriggerBoxs() const;
    std::vector<BaseElement*> GetAllBaseElements() const;

    // The level as its level map table: grids renumbered in hierarchy order,
    // then tiles, enemies, midground pieces and trigger boxes into the cells
    // they lie in. Empty when a kind could not be added. A grid whose parent
    // list holds an empty entry, or a settings record that cannot be
    // encoded, throws.
    std::optional<TileMapScripTable> EntryTileMapScripTable(bool isCreateLightingMapData);
    // Adds the elements to `table`; an element on no grid is logged and left
    // out. When the table lacks an element's grid, `table` is emptied and the
    // result is null; otherwise the result is the table.
    TileMapScripTable* Entry(std::optional<TileMapScripTable>& table, const std::vector<BaseElement*>& brushBases,
                             bool isCreateLightingMapData) const;
    // The same, with the group's grids already listed (GetAllGrid()).
    TileMapScripTable* Entry(std::optional<TileMapScripTable>& table, const std::vector<BaseElement*>& brushBases,
                             bool isCreateLightingMapData, const std::vector<Grid*>& grids) const;
    // Objects of the elements whose (kind, brush id) names no brush.
    std::vector<GameObject*> GetNotContainsKeyObjects() const;

    // Objects of the elements whose position is on no grid of the group.
    std::vector<GameObject*> GetNotInGrid() const;
    // The elements on `grid` in cell `point`; empty when the point is beyond
    // the grid's counts.
    std::vector<BaseElement*> GetBaseElmentsByGridAddPoint(const Grid& grid, Point point) const;
    // Destroys every direct child object (with its subtree) at once.
    void DestroyChindrens();
    // Authoring-view drawing: the tool's callback, if any.
    void OnDraw() const;
};
