// A scene object: name, active flag, physics layer, transform, components.
// Owned by the World; parent/child links are kept consistent by the World, which
// destroys a subtree together.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

class Component;
class World;

// Scene handle of objects that survive scene loads.
constexpr int kSurvivorScene = -1;

class GameObject final : public Object {
public:
    using ChildList = std::vector<GameObject*, PoolAllocator<GameObject*>>;
    using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *m_world; }

    // --- identity and flags
    const std::string& name() const { return m_name; }
    void SetName(std::string n) { m_name = std::move(n); }
    int layer() const { return m_layer; }
    void SetLayer(int layer);
    bool activeSelf() const { return m_activeSelf; }
    // Kept up to date by SetActive and SetParent, so reading it is free.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Runs enable/disable (and first-time awake) on the subtree's components.
    void SetActive(bool active);
    // The scene this object belongs to: its root's.
    int scene() const;

    // --- hierarchy
    GameObject* parent() const { return m_parent; }
    const ChildList& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    GameObject* GetChild(int index) const;
    // Keeps the world pose when `worldPositionStays`, else keeps the local pose.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Direct child by name, or a descendant by slash path ("direction/forward").
    GameObject* Find(std::string_view path) const;
    GameObject* FindChild(std::string_view name) const;
    GameObject* root();
    bool IsChildOf(const GameObject* ancestor) const;

    // --- transform (local)
    Vec3 localPosition() const { return m_localPosition; }
    Quat localRotation() const { return m_localRotation; }
    Vec3 localScale() const { return m_localScale; }
    Vec3 localEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    // --- transform (world)
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    const Mat4& localToWorldMatrix() const { return m_worldDirty ? RebuildWorldMatrix() : m_worldMatrix; }
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());
    // Increases whenever this object's world pose may have changed.
    unsigned transformVersion() const { return m_transformVersion; }
    // This object's place in World::objects(); it stays while the world's
    // contentsVersion() does.
    int objectIndex() const { return m_slot; }
    // Whether the last step changed this object's pose, so that drawing it
    // blends between two poses.
    bool MovedInLastStep() const;
    // The world matrix to draw at `alpha` of the way from the pose before the
    // last step to the pose after it (interpolation between fixed steps).
    Mat4 InterpolatedMatrix(float alpha) const;
    // The same blend of the world position and rotation.
    Vec3 InterpolatedPosition(float alpha) const;
    Quat InterpolatedRotation(float alpha) const;

    // --- components
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    // Adds an already-made component (the scene loader's path).
    Component& Attach(std::unique_ptr<Component> c);
    const ComponentList& components() const { return m_components; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, this object first, children in order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* ch : m_children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->m_parent)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class World;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (GameObject* ch : m_children) ch->CollectInChildren<T>(out, includeInactive);
    }
    void MarkTransformChanged();
    // The same after a change of m_localPosition alone.
    void MarkMoved();
    // Keeps the world pose of this subtree as it stood before the step, once
    // per step, ahead of the first change in it.
    void KeepPose();
    void PropagateActive(bool wasActive);
    void RefreshActiveInHierarchy();

    // What destroying a tree reads comes first: marking it reads only the
    // object's first cache line (with the Object's fields), the rest of the
    // destruction the second. A big level's objects are not in the cache
    // when it is left.
    ChildList m_children;
    ComponentList m_components;
    GameObject* m_parent = nullptr;
    int m_slot = -1;  // in the World's object lists
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    World* m_world;
    // Where this object was last put in the World's list of changed objects.
    unsigned m_changedGeneration = 0;
    std::size_t m_changedIndex = 0;
    std::string m_name;
    int m_layer = 0;
    int m_scene = 0;
    // This object's colliders in the physics world: moving it (or a parent)
    // or changing its layer tells physics, which checks nothing else per step.
    int m_physicsColliders = 0;
    friend class Physics;

    Vec3 m_localPosition;
    Quat m_localRotation;
    Vec3 m_localScale = Vec3::One();
    mutable Mat4 m_worldMatrix;
    mutable bool m_worldDirty = true;
    const Mat4& RebuildWorldMatrix() const;
    const Mat4& RebuildUnderParent() const;
    unsigned m_transformVersion = 0;
    // The pose before the step numbered m_poseStep + 1 (frameCount then).
    long long m_poseStep = -1;
    Vec3 m_prevPosition;
    Quat m_prevRotation;
    Vec3 m_prevScale;
};
