/*
 * Builds the level's element lists and collider map in OnInit, from what the grid group returns.
 * After that the role's touches are resolved through the map, and each frame goes to a shrinking
 * list of elements that still have work. OnRefresh passes the reset on and empties everything, so
 * OnInit has to run again before lookups or updates find an element.
 */
#include "play/MapController.h"

#include <typeinfo>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "play/BaseElement.h"
#include "play/EnemyDefault.h"
#include "play/GridGroup.h"
#include "play/MidgroundDefault.h"
#include "play/TileDefault.h"

HB_REGISTER_COMPONENT(MapController, Component, HB_FIELD(MapController, m_start), HB_FIELD(MapController, m_end),
                      HB_FIELD(MapController, m_gridGroup))

namespace {
std::string PathOf(const GameObject& g) {
    std::string path = g.name();
    for (const GameObject* p = g.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Compares the exact dynamic type, so a class derived from one of these three still gets updates.
// A new element type is updated unless it is added here.
bool NeedsUpdate(const BaseElement& e) {
    const std::type_info& t = typeid(e);
    return t != typeid(TileDefault) && t != typeid(EnemyDefault) && t != typeid(MidgroundDefault);
}
}  // namespace

std::string MapController::LevelName() const {
    const std::string& scene = gameObject().world().scenes().activeSceneName();
    return scene.empty() ? "level \"" + name() + "\"" : SceneManager::SceneResourcePath(scene) + ".json";
}

void MapController::OnInit() {
    m_colliders.clear();
    m_allElement.clear();
    if (m_gridGroup)
        for (BaseElement* e : m_gridGroup->GetAllBaseElements()) m_allElement.emplace_back(e);
    m_needUpdateElements.clear();
    m_needUpdateElements.reserve(m_allElement.size());
    m_updating.clear();

    // Read before the flag is set, so only the first OnInit reports; later ones rebuild the lists
    // silently.
    bool report = !m_checked;
    m_checked = true;
    if (report && m_start && m_end && m_start->position().z == m_end->position().z)
        Log::Error(LevelName() + ": the end point \"" + PathOf(*m_end) + "\" has the start point's z (" +
                   std::to_string(m_end->position().z) + "); it must lie beyond the start, progress reads 0");

    for (const Ref<BaseElement>& ref : m_allElement) {
        BaseElement* element = ref.Get();
        if (!element) continue;
        for (BoxCollider* c : element->gameObject().GetComponentsInChildren<BoxCollider>(false)) {
            // emplace leaves an existing entry alone. If elements A and B both reach a collider,
            // A, coming first, keeps it and touches on it go to A; B is still initialised and
            // updated.
            auto [it, added] = m_colliders.emplace(c->GetInstanceID(), Ref<BaseElement>(element));
            if (!added && report) {
                BaseElement* owner = it->second.Get();
                Log::Error(LevelName() + ": the collider on \"" + PathOf(c->gameObject()) + "\" belongs to element \"" +
                           (owner ? PathOf(owner->gameObject()) : std::string("?")) + "\" and to element \"" +
                           PathOf(element->gameObject()) +
                           "\"; elements must not share colliders or be nested. The first element keeps it");
            }
        }
        element->OnInit();
        if (NeedsUpdate(*element)) m_needUpdateElements.push_back(ref);
    }
    // A copy, so that OnUpdate can drop elements from m_updating while needUpdateElements() still
    // lists them all.
    m_updating = m_needUpdateElements;
}

void MapController::OnUpdate(float deltaTime) {
    bool idle = false;
    // Indexing with the size read again each pass keeps the loop valid if an element's update
    // leads to OnRefresh or OnInit, which clear this list.
    for (std::size_t i = 0; i < m_updating.size(); ++i)
        if (BaseElement* e = m_updating[i].Get()) {
            e->OnUpdate(deltaTime);
            idle = idle || e->updatesNothing();
        }
    // Removal waits until the loop is over so that no element is skipped, and the pass is made
    // only when some element reported idle. A dropped element is not updated again until the next
    // OnInit.
    if (idle) std::erase_if(m_updating, [](const Ref<BaseElement>& r) { return r && r->updatesNothing(); });
}

void MapController::OnRefresh() {
    // Walks a copy, so an element's OnRefresh may change m_allElement without breaking the loop.
    for (const Ref<BaseElement>& ref : std::vector<Ref<BaseElement>>(m_allElement))
        if (BaseElement* e = ref.Get()) e->OnRefresh();
    m_needUpdateElements.clear();
    m_updating.clear();
    m_colliders.clear();
    m_allElement.clear();
}

BaseElement* MapController::FindElementByColliderID(int InstanceID) const {
    auto it = m_colliders.find(InstanceID);
    return it == m_colliders.end() ? nullptr : it->second.Get();
}

float MapController::GetProgress(float currentZ) const {
    if (!m_start || !m_end) return 0;
    float zs = m_start->position().z;
    float ze = m_end->position().z;
    if (ze == zs) return 0;
    // With the start at z 0 and the end at 200, z 50 gives 0.25 and z 220 gives 1.1.
    return (currentZ - zs) / (ze - zs);
}
