/*
 * Sorts the world's enabled components into one list per kind and keeps the lists until the
 * world's contents version moves. Collect walks the objects and asks KindOf about each enabled
 * component; KindOf remembers its answer per concrete type, across walks. The pointers are
 * borrowed from the objects, and the returned reference is to the same lists each time, refilled
 * in place.
 */
#include "platform/sdl/SceneCollector.h"

#include "platform/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/TrailRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

SceneCollector::Kind SceneCollector::KindOf(const Component& c) {
    // By address: one type has one type_info in a program. Where it has two
    // (a type seen from two shared objects) it simply gets two entries.
    const std::type_info* type = &typeid(c);
    // Neighbouring components are often of the same type (a level's tiles).
    if (m_last < m_kinds.size() && m_kinds[m_last].first == type) return m_kinds[m_last].second;
    // A hit here becomes the entry tried first for the next component, so a run of one type scans
    // the list only once.
    for (std::size_t i = 0; i < m_kinds.size(); ++i)
        if (m_kinds[i].first == type) {
            m_last = i;
            return m_kinds[i].second;
        }
    // Subclasses count as what they derive from.
    Kind k = Kind::Other;
    // The first match decides, so a component lands in at most one list. Other is remembered too,
    // which spares types that are not drawn six failed casts per component.
    if (dynamic_cast<const MeshRenderer*>(&c))
        k = Kind::Mesh;
    else if (dynamic_cast<const Camera*>(&c))
        k = Kind::Camera;
    else if (dynamic_cast<const Light*>(&c))
        k = Kind::Light;
    else if (dynamic_cast<const ParticleSystem*>(&c))
        k = Kind::Particles;
    else if (dynamic_cast<const TrailRenderer*>(&c))
        k = Kind::Trail;
    else if (dynamic_cast<const BoxCollider*>(&c))
        k = Kind::Collider;
    // Taken before the append, the size is the index the new entry will have.
    m_last = m_kinds.size();
    m_kinds.emplace_back(type, k);
    return k;
}

const SceneContents& SceneCollector::Collect(const World& world) {
    SceneContents& s = m_contents;
    // Version 0 stands for never collected, so the first call walks. Nothing else is compared: a
    // change to an object, a component or its enabled state shows up only if it moves the version.
    if (m_version != 0 && m_version == world.contentsVersion()) return s;
    m_version = world.contentsVersion();
    // Clearing keeps the capacity, so another walk over a similar world allocates little or
    // nothing.
    s.meshes.clear();
    s.cameras.clear();
    s.lights.clear();
    s.particles.clear();
    s.trails.clear();
    s.colliders.clear();
    for (GameObject* g : world.objects()) {
        if (g->components().empty() || !g->activeInHierarchy()) continue;
        for (const auto& up : g->components()) {
            Component* c = up.get();
            if (!c->enabled()) continue;
            switch (KindOf(*c)) {
                case Kind::Other:
                    break;
                case Kind::Mesh:
                    // The static casts in this switch rely on KindOf having proved the type with a
                    // dynamic_cast; a new kind needs both.
                    s.meshes.push_back(static_cast<MeshRenderer*>(c));
                    break;
                case Kind::Camera:
                    s.cameras.push_back(static_cast<Camera*>(c));
                    break;
                case Kind::Light:
                    s.lights.push_back(static_cast<Light*>(c));
                    break;
                case Kind::Particles:
                    s.particles.push_back(static_cast<ParticleSystem*>(c));
                    break;
                case Kind::Trail:
                    s.trails.push_back(static_cast<TrailRenderer*>(c));
                    break;
                case Kind::Collider:
                    s.colliders.push_back(static_cast<BoxCollider*>(c));
                    break;
            }
        }
    }
    return s;
}
