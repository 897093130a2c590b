// Trigger overlaps between the movers' box colliders (objects with a
// Rigidbody) and every other box collider, computed in the physics step.
#pragma once

#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Reflection.h"

class World;

class BoxCollider : public Component {
    HB_COMPONENT(BoxCollider)
public:
    // Written directly before the collider is enabled (scene files); once it
    // is in the physics world, change them through SetCenter / SetSize so the
    // next step sees the new box.
    Vec3 center;
    Vec3 size = Vec3::One();
    bool isTrigger = true;

    void SetCenter(Vec3 c);
    void SetSize(Vec3 s);

    // World-space axis-aligned bounds.
    Box3 bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Index of this collider's entry in the physics world; -1 when not added.
    int physicsEntry = -1;
};

// Marks an object whose colliders are movers (the role).
class Rigidbody : public Component {
    HB_COMPONENT(Rigidbody)
public:
    bool isKinematic = true;
};

class Physics {
public:
    explicit Physics(World& world);
    ~Physics();
    void Step();
    // Layer names by number ("TileMapGrid" and so on); unnamed layers are empty.
    static const char* LayerToName(int layer);
    static int NameToLayer(const char* name);
    static void SetLayerName(int layer, const char* name);

    void Add(BoxCollider& c);
    // `destroyed`: the collider is going away, so overlaps end at once (its
    // partners still get OnTriggerExit with it); a disabled one ends them in
    // the next physics step.
    void Remove(BoxCollider& c, bool destroyed);
    std::size_t ColliderCount() const;
    // The step brings only these colliders up to date: a collider's object
    // (or a parent) moved or changed layer, or the collider itself changed.
    void ObjectChanged(GameObject& object);
    void ColliderChanged(BoxCollider& c);

private:
    struct Impl;
    World& m_world;
    std::unique_ptr<Impl> m_impl;
};
