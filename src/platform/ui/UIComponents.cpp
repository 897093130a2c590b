// Reflection records and small behaviour of the UI data components.
#include "platform/EngineServices.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextSource.h"

// Registers the fields of the UI components and gives them their layout, click and text behaviour.
// CanvasRect climbs through RectOf to the nearest Canvas, then works out each rectangle inside its
// parent's on the way back. Nothing is cached, so a result follows the current window size and
// positions. ResolveText takes a pattern from the current TextSource and fills it in with Format.
HB_REGISTER_COMPONENT(RectTransform, Component, HB_FIELD(RectTransform, anchorMin), HB_FIELD(RectTransform, anchorMax),
                      HB_FIELD(RectTransform, pivot), HB_FIELD(RectTransform, sizeDelta))
HB_REGISTER_COMPONENT(Canvas, Component, HB_FIELD(Canvas, referenceResolution), HB_FIELD(Canvas, sortingOrder))
HB_REGISTER_COMPONENT(Image, Component, HB_FIELD(Image, color), HB_FIELD(Image, fillAmount), HB_FIELD(Image, sprite),
                      HB_FIELD(Image, cornerRadius), HB_FIELD(Image, raycastTarget))
HB_REGISTER_COMPONENT(Text, Component, HB_FIELD(Text, text), HB_FIELD(Text, textId), HB_FIELD(Text, textArgs),
                      HB_FIELD(Text, fontSize), HB_FIELD(Text, color), HB_FIELD(Text, alignment))
HB_REGISTER_COMPONENT(Button, Component, HB_FIELD(Button, interactable), HB_FIELD(Button, normalColor),
                      HB_FIELD(Button, highlightedColor), HB_FIELD(Button, pressedColor))

Vec2 RectTransform::anchoredPosition() const {
    Vec3 p = transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    Vec3 l = transform().localPosition();
    // Only x and y belong to the layout, so the local z is kept.
    transform().SetLocalPosition({p.x, p.y, l.z});
}

namespace {
// Rectangle of an object in canvas units; objects without a RectTransform pass
// their parent's rectangle through, moved by their local position.
bool RectOf(const GameObject& g, Rect& out) {
    // The first Canvas met ends the climb, whatever lies above it.
    if (auto* c = g.GetComponent<Canvas>()) {
        Vec2 vis = c->VisibleSize(g.world().input().windowSize());
        out = {-vis.x / 2, -vis.y / 2, vis.x, vis.y};
        return true;
    }
    // The top was reached without a Canvas, so CanvasRect ends up returning an empty rectangle.
    if (!g.parent()) return false;
    Rect pr;
    if (!RectOf(*g.parent(), pr)) return false;
    auto* rt = g.GetComponent<RectTransform>();
    Vec3 lp = g.localPosition();
    if (!rt) {
        out = {pr.x + lp.x, pr.y + lp.y, pr.width, pr.height};
        return true;
    }
    // The anchors are fractions of the parent. Equal anchors mark a point and sizeDelta is then
    // the full size; spread anchors stretch, and sizeDelta adds to the span. Under a 1280 wide
    // parent, anchors 0 and 1 with sizeDelta -40 give 1240.
    float minX = pr.x + pr.width * rt->anchorMin.x, maxX = pr.x + pr.width * rt->anchorMax.x;
    float minY = pr.y + pr.height * rt->anchorMin.y, maxY = pr.y + pr.height * rt->anchorMax.y;
    Vec3 s = g.localScale();
    float w = (maxX - minX + rt->sizeDelta.x) * s.x, h = (maxY - minY + rt->sizeDelta.y) * s.y;
    float px = minX + (maxX - minX) * rt->pivot.x + lp.x;
    float py = minY + (maxY - minY) * rt->pivot.y + lp.y;
    // Steps back from the pivot point to the lower left corner, so scale and size grow around the
    // pivot. With a pivot of 0.5, width 100 and pivot point at 20, the left edge is 20 - 50 = -30.
    out = {px - w * rt->pivot.x, py - h * rt->pivot.y, w, h};
    return true;
}
}  // namespace

Rect RectTransform::CanvasRect() const {
    Rect r;
    if (!RectOf(gameObject(), r)) return {};
    return r;
}

Vec2 Canvas::VisibleSize(Vec2 windowSize) const {
    float s = Scale(windowSize);
    // A window of no height would otherwise lead to a division by zero below.
    if (s <= 0) return referenceResolution;
    // The height is fixed and the width follows: a 1000 by 400 window with reference height 800
    // has scale 0.5 and shows 2000 by 800 units.
    return {windowSize.x / s, referenceResolution.y};
}

Vec2 Canvas::WindowToCanvas(Vec2 wp, Vec2 windowSize) const {
    float s = Scale(windowSize);
    if (s <= 0) return {};
    // Moves the origin to the centre and turns y upward: at scale 1 in a 1280 by 800 window, (0,
    // 0) becomes (-640, 400).
    return {(wp.x - windowSize.x / 2) / s, (windowSize.y / 2 - wp.y) / s};
}

Vec2 Canvas::CanvasToWindow(Vec2 cp, Vec2 windowSize) const {
    float s = Scale(windowSize);
    return {cp.x * s + windowSize.x / 2, windowSize.y / 2 - cp.y * s};
}

void Button::ClickEvent::Invoke() const {
    // A listener may change the list (a view closing itself): call a copy.
    auto copy = m_listeners;
    // Calling an empty std::function throws, so empty ones are skipped.
    for (auto& f : copy)
        if (f) f();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

Color Button::CurrentTint() const {
    // The order sets the priority: not interactable beats pressed, and pressed beats hovered.
    if (!interactable) return {0.6f, 0.6f, 0.6f, 1};
    if (m_pressed) return pressedColor;
    if (m_hovered) return highlightedColor;
    return normalColor;
}

void Text::ResolveText() {
    if (textId == 0) return;
    std::string pattern = TextSource::Current().Lookup(textId);
    if (!pattern.empty()) text = TextSource::Format(pattern, textArgs);
}

namespace {
// Stands in while no source is installed; its empty answers make ResolveText leave labels as they
// are.
class NoTexts final : public TextSource {
public:
    std::string Lookup(int) override { return {}; }
    bool RightToLeft() const override { return false; }
};
}  // namespace

TextSource& TextSource::Current() {
    static NoTexts none;
    // Read on each call, so a newly installed source is used from the next lookup on.
    TextSource* installed = Engine::services().texts;
    return installed ? *installed : none;
}

std::string TextSource::Format(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '{') {
            std::size_t close = pattern.find('}', i + 1);
            // Accepts one or two characters between the braces: in {12} the closing brace is 3
            // past the opening one. Anything longer, or empty, is copied as plain text.
            if (close != std::string::npos && close > i + 1 && close - i <= 3) {
                bool digits = true;
                std::size_t n = 0;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < '0' || pattern[k] > '9')
                        digits = false;
                    else
                        n = n * 10 + static_cast<std::size_t>(pattern[k] - '0');
                }
                if (digits && n < args.size()) {
                    // The argument is appended and the scan moves past the placeholder, so braces
                    // inside an argument are not expanded. The pattern "{0} of {1}" with 3 and 5
                    // gives "3 of 5".
                    out += args[n];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += pattern[i++];
    }
    return out;
}

void TextSource::ResolveAll(GameObject& root) {
    for (Text* t : root.GetComponentsInChildren<Text>(true)) t->ResolveText();
}
