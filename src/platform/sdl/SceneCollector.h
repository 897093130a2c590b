// One pass over the world's active objects that sorts out what the renderer
// draws. Asking the world for each kind separately would test every component
// of a 10,000-tile level once per kind with a dynamic_cast; here each
// component costs one lookup of its type, whose kind is worked out once.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <vector>

class World;
class Component;
class MeshRenderer;
class Camera;
class Light;
class ParticleSystem;
class TrailRenderer;
class BoxCollider;

struct SceneContents {
    // Enabled components on objects active in the hierarchy, in object order.
    std::vector<MeshRenderer*> meshes;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<ParticleSystem*> particles;
    std::vector<TrailRenderer*> trails;
    std::vector<BoxCollider*> colliders;
};

class SceneCollector {
public:
    // Walks the world only when its contents have changed since last time.
    const SceneContents& Collect(const World& world);
    const SceneContents& contents() const { return m_contents; }

private:
    enum class Kind : std::uint8_t { Other, Mesh, Camera, Light, Particles, Trail, Collider };
    Kind KindOf(const Component& c);
    // A level has a few dozen component types: a short list searched by
    // type identity beats hashing type names.
    std::vector<std::pair<const std::type_info*, Kind>> m_kinds;
    std::size_t m_last = 0;
    // The world's contents version when last collected: the same version
    // means the same lists.
    unsigned m_version = 0;
    SceneContents m_contents;
};
