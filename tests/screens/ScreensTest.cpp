/*
 * Loads the shipped start scene into the test world without its launcher, hands its UI pool to the
 * view manager, and offers a frame step in the launcher's order. The pool has to be loaded before
 * a test opens a view.
 */
#include "screens/ScreensTest.h"

#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"

UIPool& ScreensTest::LoadShippedPool() {
    auto text = Resources::LoadText("Scenes/Start", ".json");
    if (!text) throw std::runtime_error("the shipped start scene cannot be read");
    nlohmann::json doc = SceneFile::Parse(*text, "Start.json");
    // Without the components that start the app: the pool is what is tested.
    for (nlohmann::json& object : doc["objects"]) {
        auto& components = object["components"];
        // Erasing returns the next element, so the iterator moves on only when the component
        // stays.
        for (auto it = components.begin(); it != components.end();)
            if ((*it)["type"] == "GameLauncher" || (*it)["type"] == "QRLAnalyticsGUI")
                it = components.erase(it);
            else
                ++it;
    }
    SceneFile::BuildScene(world, doc, "Start.json", world.scenes().activeSceneHandle());
    UIPool* pool = world.FindObjectOfType<UIPool>(true);
    if (!pool) throw std::runtime_error("the shipped start scene has no UIPool");
    // As under the launcher: the pool outlives level loads.
    world.DontDestroyOnLoad(pool->gameObject());
    ViewModuleManager::Instance().SetPool(pool);
    return *pool;
}

// Also null when no view is registered under the name.
GameObject* ScreensTest::Root(ViewNames name) const {
    auto data = ViewModuleManager::Instance().GetViewModuleData(name);
    return data ? data->m_sceneObject.Get() : nullptr;
}

void ScreensTest::Frame(float dt) {
    // At a time scale of 0.5, a dt of 0.1 reaches the managers as 0.05 scaled and 0.1 real; the
    // world gets the real value.
    const float scaled = dt * world.time().timeScale;
    ViewModuleManager::Instance().OnUpdate(scaled, dt);
    StateManager::Instance().OnUpdate(scaled, dt);
    world.Step(dt);
}
