/*
 * Keeps one record per view and takes it through opening, per-frame updates and closing. Opening
 * creates the root if needed, attaches it to a layer of the pool, and then hands control to the
 * module; the opened flag and a living root decide whether OnUpdate reaches it. The language
 * message arrives through a free function that re-resolves the labels. Modules may call back into
 * the manager from their hooks, so records and modules are held by shared pointer copies while
 * they run.
 */
#include "app/ViewModuleManager.h"

#include <algorithm>

#include "app/EnumText.h"
#include "app/EventSystemManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextSource.h"

namespace {
// Marked for destruction counts as gone: it will not outlive this frame.
bool Gone(const Ref<GameObject>& object) { return !object || object->IsDestroyPending(); }

void OnRefreshLanguage(LocalMessageType, const std::any&) { ViewModuleManager::Instance().RefreshTexts(); }
}  // namespace

void ViewModuleManager::ListenForLanguage(EventSystemManager& manager) {
    // Handlers of the same free function compare equal, so removing first leaves one subscription
    // however often this is called.
    manager.UnRegisterEvent(LocalMessageType::CC_REFRESH_LANGUAGE, HandleEvent(&OnRefreshLanguage));
    manager.RegisterEvent(LocalMessageType::CC_REFRESH_LANGUAGE, HandleEvent(&OnRefreshLanguage));
}

void ViewModuleManager::RefreshTexts() {
    // Every label of the loaded scenes, not only the open views': a closed
    // view and a label outside the views are current too when they show again.
    if (World* world = World::Current())
        for (Text* text : world->FindObjectsOfType<Text>(true)) text->ResolveText();
}

void ViewModuleManager::RegisterViewModule(std::shared_ptr<ViewModuleData> viewModuleDatas) {
    if (!viewModuleDatas || !viewModuleDatas->m_viewModule) return;
    const ViewNames name = viewModuleDatas->m_viewModule->GetName();
    for (auto& [key, data] : m_viewModuleDatas)
        if (key == name) {
            // Replacing in place keeps the view's position, and so its turn in the update order.
            data = std::move(viewModuleDatas);
            return;
        }
    m_viewModuleDatas.emplace_back(name, std::move(viewModuleDatas));
}

void ViewModuleManager::UnRegisterViewModule(const std::shared_ptr<ViewModuleData>& viewModuleDatas) {
    if (!viewModuleDatas || !viewModuleDatas->m_viewModule) return;
    const ViewNames name = viewModuleDatas->m_viewModule->GetName();
    // Drops the record only: neither UnRegisterEvents nor OnClose runs, so a caller that needs
    // them closes the view first.
    std::erase_if(m_viewModuleDatas, [name](const auto& entry) { return entry.first == name; });
}

std::shared_ptr<ViewModuleData> ViewModuleManager::GetViewModuleData(ViewNames viewName) const {
    for (const auto& [key, data] : m_viewModuleDatas)
        if (key == viewName) return data;
    return nullptr;
}

void ViewModuleManager::OpenView(ViewNames viewName, const std::any& data, UILayers layer) {
    std::shared_ptr<ViewModuleData> record = GetViewModuleData(viewName);
    if (!record) return;
    // Keeps the module alive even if one of its own hooks unregisters the view.
    std::shared_ptr<IViewModule> module = record->m_viewModule;
    // A root that still lives is reused, so OnCreate runs on the first opening and again only
    // after the root was destroyed.
    if (Gone(record->m_sceneObject)) record->m_sceneObject.Reset(module->OnCreate());
    GameObject* root = record->m_sceneObject.Get();
    if (!root) {
        Log::Error("view " + EnumText(viewName) + " has no scene object to open");
        return;
    }
    // Looked up after the root is made: when the layer is missing, the root stays in the record
    // and the next opening uses it.
    Ref<GameObject> layerRoot(GetSceneObjectByUILayers(layer));
    if (Gone(layerRoot)) {
        Log::Error("layer sceneObject is null");
        return;
    }
    root->SetParent(layerRoot.Get(), false);
    if (auto* rect = root->GetComponent<RectTransform>()) rect->sizeDelta = {0, 0};
    // The root is reset on every opening, so changes left on its transform by an earlier showing
    // do not carry over.
    root->SetLocalScale(Vec3::One());
    root->SetLocalPosition(Vec3::Zero());
    root->SetLocalRotation(Quat::Identity());
    root->SetActive(true);
    // Puts the view opened last after its siblings on the layer.
    root->SetAsLastSibling();
    // Before OnOpen, so a text the view sets itself stays.
    TextSource::ResolveAll(*root);
    module->OnOpen(data);
    module->RegisterEvents(EventSystemManager::Instance());
    // Set last, so a view whose OnOpen or RegisterEvents throws is not marked open by this call.
    record->m_isOpened = true;
}

void ViewModuleManager::CloseView(ViewNames viewName) {
    std::shared_ptr<ViewModuleData> record = GetViewModuleData(viewName);
    if (!record) return;
    std::shared_ptr<IViewModule> module = record->m_viewModule;
    // Closing undoes opening in reverse: subscriptions go first, then OnClose runs while the root
    // is still active. The opened flag is not consulted, so OnClose must cope with a view that was
    // never opened.
    module->UnRegisterEvents(EventSystemManager::Instance());
    module->OnClose();
    // A root the view has just destroyed is still there until the frame ends.
    if (GameObject* root = record->m_sceneObject.Get()) root->SetActive(false);
    record->m_isOpened = false;
}

void ViewModuleManager::CloseAllView() {
    // The names are copied first because OnClose may register or unregister views, which would
    // invalidate an iteration over the records. A name that has gone by its turn is ignored by
    // CloseView.
    std::vector<ViewNames> names;
    for (const auto& entry : m_viewModuleDatas) names.push_back(entry.first);
    for (ViewNames name : names) CloseView(name);
}

bool ViewModuleManager::IsOpened(ViewNames viewName) const {
    auto record = GetViewModuleData(viewName);
    return record && record->m_isOpened;
}

GameObject* ViewModuleManager::GetSceneObjectByUILayers(UILayers uilayer) const {
    UIPool* pool = m_pool.Get();
    if (!pool || pool->IsDestroyPending()) return nullptr;
    const auto index = static_cast<std::int32_t>(uilayer);
    // With a single layer object, First (0) passes and Second (1) gives null. The sign is tested
    // before the cast, which would turn a negative value into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= pool->m_layerObjects.size()) return nullptr;
    return pool->m_layerObjects[static_cast<std::size_t>(index)].Get();
}

void ViewModuleManager::OnUpdate(float deltaTime, float unscaledDeltaTime) {
    // By index with the length read every step: views may open, close or
    // register while an earlier view updates.
    for (std::size_t index = 0; index < m_viewModuleDatas.size(); ++index) {
        // A copy, not a reference: a view registered during the update can reallocate the vector.
        // The new entry lands at the end, so it is updated in this same pass if it is already
        // open.
        std::shared_ptr<ViewModuleData> record = m_viewModuleDatas[index].second;
        if (!record || !record->m_viewModule || !record->m_isOpened || Gone(record->m_sceneObject)) continue;
        std::shared_ptr<IViewModule> module = record->m_viewModule;
        module->OnUpdate(deltaTime, unscaledDeltaTime);
    }
}

void ViewModuleManager::ResetForTesting() {
    m_viewModuleDatas.clear();
    m_pool.Reset();
}
