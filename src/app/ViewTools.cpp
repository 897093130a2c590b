#include "app/ViewTools.h"

#include "platform/GameObject.h"

std::map<std::string, GameObject*> ViewTools::CollectAllSceneObjects(GameObject& rootSceneObject) {
    std::map<std::string, GameObject*> objectMap;
    CollectAllSceneObject(objectMap, rootSceneObject);
    return objectMap;
}

void ViewTools::CollectAllSceneObject(std::map<std::string, GameObject*>& objectMap, GameObject& sceneObject) {
    objectMap[sceneObject.name()] = &sceneObject;
    for (GameObject* child : sceneObject.children()) CollectAllSceneObject(objectMap, *child);
}
