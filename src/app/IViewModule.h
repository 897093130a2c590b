// One screen or overlay of the UI. The view module manager creates its root on
// the first opening, places it on a UI layer, and updates it while it is open.
#pragma once

#include <any>

#include "app/ViewNames.h"

class EventSystemManager;
class GameObject;

class IViewModule {
public:
    virtual ~IViewModule() = default;

    virtual ViewNames GetName() const = 0;
    // Builds or finds the view's root and the children the view needs; null
    // when the view cannot be made (the manager then does not open it).
    virtual GameObject* OnCreate() = 0;
    // Each opening, with the opener's argument (possibly empty).
    virtual void OnOpen(const std::any& data) = 0;
    virtual void OnUpdate(float deltaTime, float unscaledDeltaTime) = 0;
    virtual void OnClose() = 0;
    virtual void RegisterEvents(EventSystemManager& manager) = 0;
    virtual void UnRegisterEvents(EventSystemManager& manager) = 0;
};
