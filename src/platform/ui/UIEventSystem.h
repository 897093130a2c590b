// Delivers pointer input to UI handlers before gameplay sees it. Hit testing
// walks the canvases in draw order and takes the topmost handler under the
// pointer (later siblings are drawn above earlier ones). A visible image stops
// the walk: the press goes to the nearest handler above it in the hierarchy (an
// icon on a button) or to no UI at all (a curtain over the buttons).
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

class World;
class Canvas;
class GameObject;
class RectTransform;

class UIEventSystem {
public:
    explicit UIEventSystem(World& world) : m_world(world) {}
    // The input phase of the frame.
    void ProcessInput();

    // Active canvases in draw order.
    std::vector<Canvas*> CanvasesInDrawOrder() const;
    // Active UI objects of a canvas in draw order (parents before children).
    static void CollectDrawOrder(GameObject& root, std::vector<GameObject*>& out);
    // Topmost object with a pointer handler under a canvas position; null if none.
    GameObject* HitTest(Vec2 windowPos) const;

private:
    World& m_world;
    Ref<GameObject> m_pressed;
    Ref<GameObject> m_hovered;
    bool m_hasLast = false;
    Vec2 m_lastPos, m_lastWindow;
};
