/*
 * Turns live level objects into one frame of debug lines. Draw asks the map's elements to draw
 * themselves, then the group's grids, then the group. A trigger box's OnDraw comes back here
 * through DrawColliders.
 */
#include "play/AuthoringView.h"

#include "leveldata/Grid.h"
#include "platform/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/DebugDraw.h"
#include "play/BaseElement.h"
#include "play/GridGroup.h"
#include "play/MapController.h"

GizmoLineDrawer AuthoringView::LineDrawer() {
    return [](Vec3 from, Vec3 to, Color color) { DebugDraw::Line(from, to, color); };
}

void AuthoringView::DrawColliders(const GameObject& owner, Color marker) {
    if (!DebugDraw::enabled()) return;
    const Vec3 at = owner.position();
    for (const BoxCollider* c : owner.GetComponentsInChildren<BoxCollider>(false)) {
        if (!c->enabled()) continue;
        // The collider's centre and size go in with the object's matrix, so the box follows its
        // rotation and scale; the line below uses world positions instead.
        DebugDraw::WireBox(c->gameObject().localToWorldMatrix(), c->center, c->size, Color::Green());
        DebugDraw::Line(c->bounds().center, at, Color{0, 1, 0, 0.5f});
    }
    DebugDraw::WireSphere(at, 0.5f, marker);
}

void AuthoringView::Draw(const MapController& map) {
    if (!DebugDraw::enabled()) return;
    // A Ref can read null, so the pointer is tested before the active check.
    for (const Ref<BaseElement>& ref : map.allElements())
        if (BaseElement* e = ref.Get(); e && e->isActiveAndEnabled()) e->OnDraw();
    const GridGroup* group = map.m_gridGroup.Get();
    if (!group || !group->isActiveAndEnabled()) return;
    for (const Grid* grid : group->GetAllGrid())
        if (grid->enabled()) grid->OnDraw();
    group->OnDraw();
}
