// The view module manager's record of one view.
#pragma once

#include <memory>

#include "app/IViewModule.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

class ViewModuleData {
public:
    ViewModuleData(std::shared_ptr<IViewModule> viewModule, GameObject* sceneObject)
        : m_sceneObject(sceneObject), m_viewModule(std::move(viewModule)) {}

    // Empty until the first opening, and again once the root is destroyed.
    Ref<GameObject> m_sceneObject;
    std::shared_ptr<IViewModule> m_viewModule;
    bool m_isOpened = false;
};
