// The level's grid root. In the authoring tool it creates grids, finds the
// grid and cell of a position, lists misplaced elements and exports the level
// as its level map table; at run time it only lists the level's elements for
// the map controller.
#pragma once

#include <functional>
#include <vector>

#include "leveldata/Point.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Reflection.h"

class BaseElement;
class GameObject;
class Grid;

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
    std::vector<BaseElement*> GetAllBaseElements() const;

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
