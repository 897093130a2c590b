// Name lookups over a view's scene object tree, and the pool's pre-placed roots.
#pragma once

#include <map>
#include <string>

#include "platform/GameObject.h"
#include "platform/Object.h"

class UIPool;

class ViewTools {
public:
    // The root and all its descendants by name. The walk is depth-first,
    // parent before children, and a repeated name keeps the object seen last.
    // The pointers are for use right away, not to be kept across frames.
    static std::map<std::string, GameObject*> CollectAllSceneObjects(GameObject& rootSceneObject);
    static void CollectAllSceneObject(std::map<std::string, GameObject*>& objectMap, GameObject& sceneObject);

    // The T on the object called `name` in a map from CollectAllSceneObjects;
    // null when there is no such object or it has no T.
    template <class T>
    static T* GetComponentByName(const std::map<std::string, GameObject*>& objects, const std::string& name) {
        auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second->GetComponent<T>();
    }

    // A view's pre-placed root in the view manager's pool (`root` names the
    // pool field); null, with an error line naming the view and the field,
    // when the pool or the root is missing.
    static GameObject* PooledRoot(Ref<GameObject> UIPool::*root, const std::string& viewName,
                                  const std::string& fieldName);
};
