// The level's element registry: collects the elements, maps every collider to
// the element that owns it (so the role can find what it touched), drives the
// elements that need per-frame work, and measures the run's progress.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"

class BaseElement;
class GameObject;
class GridGroup;

class MapController : public Component {
    HB_COMPONENT(MapController)
public:
    Ref<GameObject> m_start;
    Ref<GameObject> m_end;
    Ref<GridGroup> m_gridGroup;

    // Collects the elements and initialises each one after registering its
    // colliders. A level that breaks the one-element-per-collider rule, or
    // whose end point is not beyond its start in z, is reported as an error.
    void OnInit();
    void OnUpdate(float deltaTime);
    void OnRefresh();
    // The element registered for a collider's instance id, or null.
    BaseElement* FindElementByColliderID(int InstanceID) const;
    // (currentZ - start z) / (end z - start z); not clamped. 0 when the two
    // points share a z (reported at OnInit), so no division by zero.
    float GetProgress(float currentZ) const;

    const std::vector<Ref<BaseElement>>& allElements() const { return m_allElement; }
    const std::vector<Ref<BaseElement>>& needUpdateElements() const { return m_needUpdateElements; }
    std::size_t colliderCount() const { return m_colliders.size(); }

private:
    std::string LevelName() const;

    std::map<int, Ref<BaseElement>> m_colliders;
    std::vector<Ref<BaseElement>> m_allElement;
    std::vector<Ref<BaseElement>> m_needUpdateElements;
    // The ones of those that have something to update: OnUpdate runs over
    // this, so a level's cost per frame follows its moving parts.
    std::vector<Ref<BaseElement>> m_updating;
    // Level faults are reported at the first initialisation only, not at every reset.
    bool m_checked = false;
};
