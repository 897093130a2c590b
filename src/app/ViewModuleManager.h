// The UI view registry: views by name in registration order, each created on
// its first opening, placed on a UI layer, updated while open. Main thread only.
#pragma once

#include <any>
#include <memory>
#include <utility>
#include <vector>

#include "app/IViewModule.h"
#include "app/UILayers.h"
#include "app/UIPool.h"
#include "app/ViewModuleData.h"
#include "app/ViewNames.h"
#include "platform/Singleton.h"

class EventSystemManager;

class ViewModuleManager : public Singleton<ViewModuleManager> {
public:
    ViewModuleManager() = default;
    ViewModuleManager(const ViewModuleManager&) = delete;
    ViewModuleManager& operator=(const ViewModuleManager&) = delete;

    // Stores the record under its module's name; a record of that name is
    // replaced in its place in the registration order.
    void RegisterViewModule(std::shared_ptr<ViewModuleData> viewModuleDatas);
    void UnRegisterViewModule(const std::shared_ptr<ViewModuleData>& viewModuleDatas);

    template <class T>
    std::shared_ptr<T> GetViewModule(ViewNames viewName) const {
        auto data = GetViewModuleData(viewName);
        return data ? std::dynamic_pointer_cast<T>(data->m_viewModule) : nullptr;
    }
    std::shared_ptr<ViewModuleData> GetViewModuleData(ViewNames viewName) const;
    std::size_t ViewCount() const { return m_viewModuleDatas.size(); }

    // Creates the root if it is missing or gone, puts it last under the layer
    // root with a reset placement, activates it, then OnOpen and
    // RegisterEvents. Without the layer root: "layer sceneObject is null".
    void OpenView(ViewNames viewName, const std::any& data, UILayers layer);
    // UnRegisterEvents, OnClose, then the root is deactivated (kept for reuse).
    void CloseView(ViewNames viewName);
    void CloseAllView();
    bool IsOpened(ViewNames viewName) const;

    // The layer root from the pool; null if the pool or the root is gone or
    // the layer is beyond the pool's layers.
    GameObject* GetSceneObjectByUILayers(UILayers uilayer) const;

    // Every open view whose root exists, in registration order. A view opened
    // during the pass and registered after the current one is updated in it.
    void OnUpdate(float deltaTime, float unscaledDeltaTime);

    // Labels with a text id take the current language: every label of the
    // loaded scenes, the open views' among them. Run on CC_REFRESH_LANGUAGE.
    void RefreshTexts();
    // Subscribes RefreshTexts to CC_REFRESH_LANGUAGE, once however often called.
    static void ListenForLanguage(EventSystemManager& manager);

    UIPool* Pool() const { return m_pool.Get(); }
    void SetPool(UIPool* pool) { m_pool.Reset(pool); }

    // Forgets every view and the pool. Tests only.
    void ResetForTesting();

private:
    std::vector<std::pair<ViewNames, std::shared_ptr<ViewModuleData>>> m_viewModuleDatas;
    Ref<UIPool> m_pool;
};
