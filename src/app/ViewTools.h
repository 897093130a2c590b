// Name lookups over a view's scene object tree.
#pragma once

#include <map>
#include <string>

class GameObject;

class ViewTools {
public:
    // The root and all its descendants by name. The walk is depth-first,
    // parent before children, and a repeated name keeps the object seen last.
    // The pointers are for use right away, not to be kept across frames.
    static std::map<std::string, GameObject*> CollectAllSceneObjects(GameObject& rootSceneObject);
    static void CollectAllSceneObject(std::map<std::string, GameObject*>& objectMap, GameObject& sceneObject);
};
