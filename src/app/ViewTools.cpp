#include "app/ViewTools.h"

#include "app/UIPool.h"
#include "app/ViewModuleManager.h"
#include "platform/Log.h"

std::map<std::string, GameObject*> ViewTools::CollectAllSceneObjects(GameObject& rootSceneObject) {
    std::map<std::string, GameObject*> objectMap;
    CollectAllSceneObject(objectMap, rootSceneObject);
    return objectMap;
}

void ViewTools::CollectAllSceneObject(std::map<std::string, GameObject*>& objectMap, GameObject& sceneObject) {
    objectMap[sceneObject.name()] = &sceneObject;
    for (GameObject* child : sceneObject.children()) CollectAllSceneObject(objectMap, *child);
}

GameObject* ViewTools::PooledRoot(Ref<GameObject> UIPool::*root, const std::string& viewName,
                                  const std::string& fieldName) {
    UIPool* pool = ViewModuleManager::Instance().Pool();
    GameObject* found = pool ? (pool->*root).Get() : nullptr;
    if (!found) Log::Error(viewName + ": the UI pool has no root for this view (" + fieldName + ")");
    return found;
}
