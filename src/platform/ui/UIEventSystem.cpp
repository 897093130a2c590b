/*
 * Finds the topmost object under the pointer and sends it enter, exit, press, release and click
 * events. ProcessInput reads the world's input and calls HitTest, which goes through the canvases
 * and their objects in reverse draw order. The hovered and pressed objects are remembered between
 * calls, so that exits, releases and clicks reach the right one.
 */
#include "platform/ui/UIEventSystem.h"

#include <algorithm>

#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"

namespace {
// Inactive or disabled components are left out, so an object whose handlers are all off counts as
// having none.
std::vector<PointerHandler*> HandlersOn(GameObject& g) {
    std::vector<PointerHandler*> out;
    for (auto& c : g.components())
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get())) out.push_back(h);
    return out;
}
}  // namespace

std::vector<Canvas*> UIEventSystem::CanvasesInDrawOrder() const {
    auto canvases = m_world.FindObjectsOfType<Canvas>();
    // The sort is stable, so canvases with equal sortingOrder keep the order they were found in
    // instead of swapping between calls.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

// Parents go in before their children and siblings in order, so the last entry is the topmost.
void UIEventSystem::CollectDrawOrder(GameObject& root, std::vector<GameObject*>& out) {
    if (!root.activeSelf()) return;
    out.push_back(&root);
    for (GameObject* c : root.children()) CollectDrawOrder(*c, out);
}

namespace {
// A drawn image hides what lies below it from the pointer.
bool CoversPoint(const Image* image, const Rect& rect, Vec2 p) {
    if (!image || !image->enabled() || !image->raycastTarget || image->color.a <= 0 || image->fillAmount <= 0)
        return false;
    Rect filled = rect;
    // Only the filled part blocks: at width 200 and fill 0.25, the left 50 units do.
    filled.width *= std::min(image->fillAmount, 1.0f);
    return filled.Contains(p);
}
}  // namespace

GameObject* UIEventSystem::HitTest(Vec2 windowPos) const {
    Vec2 win = m_world.input().windowSize();
    auto canvases = CanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        Vec2 p = canvas->WindowToCanvas(windowPos, win);
        std::vector<GameObject*> order;
        CollectDrawOrder(canvas->gameObject(), order);
        for (auto o = order.rbegin(); o != order.rend(); ++o) {
            GameObject* g = *o;
            auto* rt = g->GetComponent<RectTransform>();
            if (!rt) continue;
            const Rect rect = rt->CanvasRect();
            // An object with handlers is judged by its rectangle alone, with or without an image.
            // On a miss the search goes on to what lies below.
            if (!HandlersOn(*g).empty()) {
                if (rect.Contains(p)) return g;
                continue;
            }
            if (CoversPoint(g->GetComponent<Image>(), rect, p)) {
                // An icon on a button presses the button.
                for (GameObject* a = g->parent(); a; a = a->parent())
                    if (!HandlersOn(*a).empty()) return a;
                // An image with no handler above it in the tree swallows the pointer, for lower
                // canvases as well.
                return nullptr;
            }
        }
    }
    return nullptr;
}

void UIEventSystem::ProcessInput() {
    Input& in = m_world.input();
    if (!in.HasPointerPosition()) return;
    Vec2 pos = in.pointerPosition();
    // Hit testing walks every canvas; a pointer that rests needs none.
    bool pressOrRelease = in.PointerDownRaw() || in.PointerUpThisFrame();
    // The window size is compared too, because a resize moves the UI under a resting pointer.
    if (!pressOrRelease && m_hasLast && pos == m_lastPos && in.windowSize() == m_lastWindow) return;
    m_hasLast = true;
    m_lastPos = pos;
    m_lastWindow = in.windowSize();
    GameObject* hit = HitTest(pos);
    PointerEvent ev{pos};

    // The old object hears its exit before the new one hears its enter; a null hit only exits.
    if (hit != m_hovered.Get()) {
        if (GameObject* old = m_hovered.Get())
            for (auto* h : HandlersOn(*old)) h->OnPointerExit(ev);
        m_hovered.Reset(hit);
        if (hit)
            for (auto* h : HandlersOn(*hit)) h->OnPointerEnter(ev);
    }
    // The press is handled before the release, so both arriving in one call still make a click.
    if (in.PointerDownRaw() && hit) {
        m_pressed.Reset(hit);
        bool blocks = false;
        for (auto* h : HandlersOn(*hit)) {
            h->OnPointerDown(ev);
            h->OnSelect();
            blocks = blocks || h->BlocksPointer();
        }
        // One blocking handler is enough to take the press from gameplay.
        if (blocks) in.ConsumePointerDown();
    }
    if (in.PointerUpThisFrame()) {
        // The release goes to the object that was pressed, even if the pointer has left it. The
        // click follows only if the pointer is still on that object.
        if (GameObject* pressed = m_pressed.Get()) {
            for (auto* h : HandlersOn(*pressed)) h->OnPointerUp(ev);
            if (pressed == hit)
                for (auto* h : HandlersOn(*pressed)) h->OnPointerClick(ev);
        }
        m_pressed.Reset();
    }
}
