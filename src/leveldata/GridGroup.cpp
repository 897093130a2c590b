/*
 * Creates and finds the grids under one object and sorts elements by them. Grid queries walk the
 * group's subtree on each call and cache nothing, while element queries search the loaded scenes,
 * so an element outside the group is still tested against its grids.
 */
#include "leveldata/GridGroup.h"

#include "leveldata/Grid.h"
#include "platform/World.h"
#include "play/BaseElement.h"
#include "play/LayerMaskUtil.h"

HB_REGISTER_COMPONENT(GridGroup, Component)

Grid* GridGroup::CreateNode() {
    GameObject& self = gameObject();
    GameObject& node = self.world().CreateObject("Grid_" + std::to_string(self.childCount() + 1), &self);
    Grid& grid = node.AddComponent<Grid>();
    node.SetLayer(LayerNumber(LayerMaskUtil::TileMapGrid));
    return &grid;
}

std::vector<Grid*> GridGroup::GetAllGrid() const { return gameObject().GetComponentsInChildren<Grid>(false); }

Grid* GridGroup::IsOnGrid(Vec3 position) const {
    for (Grid* grid : GetAllGrid())
        if (grid->IsOnGrid(position)) return grid;
    return nullptr;
}

std::vector<BaseElement*> GridGroup::GetAllBaseElements() const {
    return gameObject().world().FindObjectsOfType<BaseElement>(false);
}

std::vector<GameObject*> GridGroup::GetNotInGrid() const {
    std::vector<GameObject*> out;
    for (BaseElement* e : GetAllBaseElements())
        if (!IsOnGrid(e->transform().position())) out.push_back(&e->gameObject());
    return out;
}

std::vector<BaseElement*> GridGroup::GetBaseElmentsByGridAddPoint(const Grid& grid, Point point) const {
    std::vector<BaseElement*> out;
    // The counts are crossed because m_x counts cells along local z, the axis of point.m_y. With
    // the defaults m_x 10 and m_y 21, point (15, 5) goes on to the search and (5, 15) returns
    // empty here.
    if (point.m_y > grid.m_x || point.m_x > grid.m_y) return out;
    for (BaseElement* e : GetAllBaseElements()) {
        Vec3 p = e->transform().position();
        // The cell lookup ignores height and range, so the on-grid test is what drops an element
        // far above or below the cell.
        if (grid.IsOnGrid(p) && grid.GetPointByPosition(p) == point) out.push_back(e);
    }
    return out;
}

void GridGroup::DestroyChindrens() {
    // Collected first: destroying detaches the child from the list being walked.
    std::vector<GameObject*> children = gameObject().children();
    for (GameObject* child : children) gameObject().world().DestroyImmediate(child);
}

void GridGroup::OnDraw() const {
    // Calling an empty std::function would throw, so a group without a callback draws nothing.
    if (m_callBack) m_callBack();
}
