// The base of everything placed in a level that the role can meet: tiles,
// enemies, midground pieces and trigger boxes. The map controller collects
// the elements, maps their colliders to them and drives their lifecycle.
#pragma once

#include <cstdint>

#include "leveldata/Point.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "play/ReadOrWrite.h"
#include "play/TileObjectType.h"

class Grid;

class BaseElement : public Component, public ReadOrWrite {
    HB_COMPONENT(BaseElement)
public:
    // The brush the element was made from.
    std::int32_t m_id = 0;
    Point point;
    Ref<Grid> m_grid;

    virtual TileObjectType GetTileObjectType() const = 0;
    // Authoring-view drawing; nothing at run time.
    virtual void OnDraw() {}
    // Once per level initialisation, by the map controller.
    virtual void OnInit() {}
    // Each frame update while the run is going, for elements on the update list.
    // An override must not call this one: it tells the map controller that
    // the element has nothing to update, so it is not called again.
    virtual void OnUpdate(float /*deltaTime*/) { m_updatesNothing = true; }
    bool updatesNothing() const { return m_updatesNothing; }
    // When the level is reset, before the next OnInit().
    virtual void OnRefresh() {}

private:
    bool m_updatesNothing = false;
};
