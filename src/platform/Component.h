// A component of a scene object. The World calls the hooks below; each hook's
// contract is written next to it. Frame order is in World::Step.
#pragma once

#include <coroutine>

#include "platform/GameObject.h"
#include "platform/Object.h"

class BoxCollider;
class Routine;
struct TypeDesc;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *m_gameObject; }
    // False until the component is added to an object.
    bool isAttached() const { return m_gameObject != nullptr; }
    // The scene object doubles as the transform.
    GameObject& transform() const { return *m_gameObject; }
    const std::string& name() const { return m_gameObject->name(); }

    bool enabled() const { return m_enabled; }
    // Calls OnEnable/OnDisable when the effective state changes.
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return m_enabled && m_gameObject && m_gameObject->activeInHierarchy(); }

    // Runs the routine now until its first wait; it then resumes in the
    // routine phase of the frame, and is stopped when this object is destroyed.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

    // Reflection record of the concrete type, when it is a registered component.
    virtual const TypeDesc* Type() const { return nullptr; }

    // --- hooks
    // Once, when the object is first active in the hierarchy (for a loaded
    // scene: after every object and reference of the file exists).
    virtual void Awake() {}
    // Each time the component becomes active and enabled (after Awake).
    virtual void OnEnable() {}
    // Before the component's first Update, in the start phase of the frame.
    virtual void Start() {}
    // The World calls only components that override these: the base versions
    // take the component off the world's update lists, so an override must
    // not call them.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    // When the object is destroyed (end of frame), if Awake had run.
    virtual void OnDestroy() {}
    // Physics step: a collider of this object began/ended overlapping `other`.
    virtual void OnTriggerEnter(BoxCollider& /*other*/) {}
    virtual void OnTriggerExit(BoxCollider& /*other*/) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;
    bool m_noUpdate = false;
    bool m_noLateUpdate = false;
    // Places in the World's lists (-1: not listed), so removal is O(1).
    int m_listSlot = -1;
    int m_updateSlot = -1;
    int m_lateSlot = -1;
    int m_unstartedSlot = -1;
};
