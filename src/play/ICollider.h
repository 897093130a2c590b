// Elements that react to the role touching one of their colliders. Called
// only by the role; `other` is the element's own collider that was touched.
#pragma once

class BoxCollider;

class ICollider {
public:
    virtual ~ICollider() = default;
    virtual void OnTriggerEnterForRole(BoxCollider& other) = 0;
    virtual void OnTriggerExitForRole(BoxCollider& other) = 0;
};
