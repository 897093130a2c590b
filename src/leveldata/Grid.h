// One authored grid of a level: a flat rectangle of unit cells in its own
// local frame (origin at the corner of cell (0, 0); `m_y` cells along local x,
// `m_x` cells along local z; local y is height above the plane). Elements and
// the role refer to their grid.
#pragma once

#include <cstdint>
#include <vector>

#include "leveldata/GridMesh.h"
#include "leveldata/Point.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"

class BoxCollider;

class Grid : public Component {
    HB_COMPONENT(Grid)
public:
    // Rewritten by every map export (the grid's index in the group).
    std::int32_t m_id = 0;
    std::int32_t m_x = 10;
    std::int32_t m_y = 21;
    // Height of the sampling slab, centred on the grid plane.
    float m_samplingInterval = 3.0f;
    std::vector<Ref<Grid>> m_parentGrids;
    static inline bool m_isShowDraw = true;

    // The grid's flat collider (taken from the object or added), enabled
    // exactly when `isEnable`.
    void RefreshCollider(bool isEnable);
    // Strictly inside the grid's rectangle and its sampling slab: a position
    // on an outer edge or a slab face is not on the grid.
    bool IsOnGrid(Vec3 position) const;
    // The cell under a world position (floor of local x and z); no range check.
    Point GetPointByPosition(Vec3 position) const;
    // A new quad over the whole grid, in local units.
    GridMesh DrawPlane() const;
    // Authoring-view drawing, only while m_isShowDraw.
    void OnDraw() const;

private:
    Ref<BoxCollider> m_collider;
};
