/*
 * Draws the enabled canvases as quads, in two triangles each, with one shader program. Draw stores
 * the framebuffer size and calls Begin for the GL state. Walk then goes down each tree, and
 * DrawObject turns an object's canvas rectangle into pixels and passes its images, then its
 * labels, to Rectangle, which issues the draw calls. Init must have succeeded first, with the GL
 * context current. DrawLabel reuses the size kept by the last Draw, so it shows nothing before one
 * has run.
 */
#include "platform/sdl/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextSource.h"
#include "platform/ui/UIEventSystem.h"

namespace {
// Stretches the unit quad over uRect in pixels, then maps pixels to clip space. Pixel y runs down
// and clip y up, hence the flip: on a screen 800 high, y = 200 becomes 1 - 0.5 = 0.5.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform vec4 uRect;
uniform vec2 uScreen;
out vec2 vUV;
out vec2 vLocal;
void main() {
    vec2 p = uRect.xy + aPos * uRect.zw;
    vUV = aPos;
    vLocal = aPos * uRect.zw;
    gl_Position = vec4(p.x / uScreen.x * 2.0 - 1.0, 1.0 - p.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The fill cuts first, so a partly filled shape ends in a straight edge on the right. The radius
// is held to half the shorter side: 30 on a 100 by 20 box becomes 10. d is the signed distance to
// the rounded outline, and 0.5 - d fades the edge over one pixel. Mode 1 multiplies by the
// texture's colour, mode 2 takes only its red channel as alpha.
const char* kFragment = R"(#version 330 core
in vec2 vUV;
in vec2 vLocal;
uniform vec4 uRect;
uniform vec4 uColor;
uniform float uRadius;
uniform float uFill;
uniform int uMode;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
    vec2 size = uRect.zw;
    if (vLocal.x > size.x * uFill) discard;
    float coverage = 1.0;
    float r = min(uRadius, 0.5 * min(size.x, size.y));
    if (r > 0.0) {
        vec2 h = 0.5 * size;
        vec2 q = abs(vLocal - h) - (h - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        coverage = clamp(0.5 - d, 0.0, 1.0);
    }
    vec4 c = uColor;
    if (uMode == 1) c *= texture(uTex, vUV);
    else if (uMode == 2) c.a *= texture(uTex, vUV).r;
    outColor = vec4(c.rgb, c.a * coverage);
}
)";

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

// Deleting GL objects needs a current context, so the renderer has to be destroyed before its
// context is.
UiRenderer::~UiRenderer() {
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

bool UiRenderer::Init(std::string* error) {
    if (!m_program.Build("ui", kVertex, kFragment, error)) return false;
    m_uRect = m_program.Uniform("uRect");
    m_uScreen = m_program.Uniform("uScreen");
    m_uColor = m_program.Uniform("uColor");
    m_uRadius = m_program.Uniform("uRadius");
    m_uFill = m_program.Uniform("uFill");
    m_uMode = m_program.Uniform("uMode");
    m_uTex = m_program.Uniform("uTex");
    // Corners in triangle strip order. They run from 0 to 1 so that the same values serve as
    // position and as texture coordinates.
    const float quad[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    return true;
}

void UiRenderer::Begin() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that blending over an opaque frame leaves it opaque: 0.5 over 1
    // gives 0.5 + 0.5 = 1, while weighting by source alpha would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_program.Use();
    // glUniform calls write to the program in use, so these must follow Use.
    glUniform2f(m_uScreen, static_cast<float>(m_width), static_cast<float>(m_height));
    glUniform1i(m_uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
}

void UiRenderer::Rectangle(Rect px, Color color, float radius, float fill, GLuint texture, int mode) {
    if (px.width <= 0 || px.height <= 0 || fill <= 0 || color.a <= 0) return;
    glUniform4f(m_uRect, px.x, px.y, px.width, px.height);
    glUniform4f(m_uColor, color.r, color.g, color.b, color.a);
    glUniform1f(m_uRadius, radius);
    glUniform1f(m_uFill, std::min(fill, 1.0f));
    // With no texture the mode drops to 0, plain colour, so the shader does not sample whatever
    // was bound before.
    glUniform1i(m_uMode, texture ? mode : 0);
    if (texture) glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++m_drawCalls;
}

void UiRenderer::DrawObject(GameObject& g, const Canvas& canvas, Vec2 win, float ratio) {
    Rect r;
    if (auto* rt = g.GetComponent<RectTransform>()) {
        r = rt->CanvasRect();
    } else if (&g == &canvas.gameObject()) {
        // A canvas object without a RectTransform stands for the whole visible area, centred on
        // the origin.
        Vec2 vis = canvas.VisibleSize(win);
        r = {-vis.x / 2, -vis.y / 2, vis.x, vis.y};
    } else {
        return;  // not laid out: nothing to place it by
    }
    // Moving UI (the curtain sliding) is drawn between the last two steps too;
    // UI trees are laid out unrotated and unscaled, so the world move is the
    // canvas move.
    Vec3 between = g.InterpolatedPosition(g.world().renderAlpha()) - g.position();
    // A non-finite offset is ignored, which leaves the object at its laid-out place.
    if (std::isfinite(between.x) && std::isfinite(between.y)) {
        r.x += between.x;
        r.y += between.y;
    }
    float scale = canvas.Scale(win) * ratio;
    // Canvas y points up, so the top edge is r.y + r.height. With a 1280 by 800 window, a
    // reference height of 800 and ratio 2, the rectangle {-50, -50, 100, 100} has its top left at
    // window (590, 350), so pixel (1180, 700), and is 200 pixels wide.
    Vec2 topLeft = canvas.CanvasToWindow({r.x, r.y + r.height}, win) * ratio;
    Rect px{topLeft.x, topLeft.y, r.width * scale, r.height * scale};

    auto* button = g.GetComponent<Button>();
    const bool rtl = TextSource::Current().RightToLeft();
    for (Image* image : g.GetComponents<Image>()) {
        if (!image->isActiveAndEnabled()) continue;
        Color c = image->color;
        if (button && button->isActiveAndEnabled()) c = Multiply(c, button->CurrentTint());
        GLuint tex = image->sprite.empty() ? 0 : m_sprites.Get(image->sprite);
        // std::clamp would let NaN through, so a fill that is not finite counts as full.
        float fill = std::isfinite(image->fillAmount) ? std::clamp(image->fillAmount, 0.0f, 1.0f) : 1.0f;
        Rectangle(px, c, std::max(image->cornerRadius, 0.0f) * scale, fill, tex, 1);
    }
    for (Text* text : g.GetComponents<Text>()) {
        if (!text->isActiveAndEnabled() || text->text.empty() || !(text->fontSize > 0)) continue;
        // The font size is scaled before rendering, so the texture is drawn at its own size and
        // not stretched.
        int size = static_cast<int>(std::lround(text->fontSize * scale));
        // Rounded up so that wrapping never gets less than the rectangle's width. Below one pixel
        // it becomes 0, which means a single line.
        int wrap = px.width >= 1 ? static_cast<int>(std::ceil(px.width)) : 0;
        // A label set to a side keeps to the side where its lines begin.
        TextAnchor align = text->alignment;
        if (rtl && align != TextAnchor::Center)
            align = align == TextAnchor::Left ? TextAnchor::Right : TextAnchor::Left;
        const TextTexture* t = m_text.Get(text->text, size, wrap, align);
        if (!t) continue;
        float x = px.x;
        if (align == TextAnchor::Center) x = px.x + (px.width - t->width) * 0.5f;
        if (align == TextAnchor::Right) x = px.x + px.width - t->width;
        float y = px.y + (px.height - t->height) * 0.5f;
        // Whole pixels keep glyphs sharp.
        Rect tr{std::round(x), std::round(y), static_cast<float>(t->width), static_cast<float>(t->height)};
        Rectangle(tr, text->color, 0, 1, t->texture, 2);
    }
}

void UiRenderer::Walk(GameObject& g, const Canvas& canvas, Vec2 win, float ratio, bool root) {
    // Returning here drops the whole subtree, so children need only their own flag checked.
    if (!g.activeSelf()) return;
    // A canvas inside a canvas draws in its own turn.
    if (!root && g.GetComponent<Canvas>()) return;
    DrawObject(g, canvas, win, ratio);
    for (GameObject* child : g.children()) Walk(*child, canvas, win, ratio, false);
}

void UiRenderer::Draw(World& world, int width, int height) {
    // Reset ahead of the early return, so a frame that draws nothing reports 0.
    m_drawCalls = 0;
    m_width = width;
    m_height = height;
    Vec2 win = world.input().windowSize();
    if (width <= 0 || height <= 0 || win.x <= 0 || win.y <= 0) return;
    // Framebuffer pixels per window unit, taken from the widths alone: 2560 over 1280 gives 2.
    float ratio = static_cast<float>(width) / win.x;

    Begin();
    for (Canvas* canvas : world.ui().CanvasesInDrawOrder())
        if (canvas->enabled()) Walk(canvas->gameObject(), *canvas, win, ratio, true);
    glBindVertexArray(0);
}

void UiRenderer::DrawLabel(const std::string& text, float x, float y, int pixelSize, Color color) {
    if (m_width <= 0 || m_height <= 0) return;
    const TextTexture* t = m_text.Get(text, pixelSize, 0, TextAnchor::Left);
    if (!t) return;
    Begin();
    float pad = static_cast<float>(pixelSize) * 0.3f;
    Rectangle({x, y, t->width + 2 * pad, t->height + 2 * pad}, {0, 0, 0, 0.6f}, pad, 1, 0, 0);
    Rectangle({x + pad, y + pad, static_cast<float>(t->width), static_cast<float>(t->height)}, color, 0, 1, t->texture,
              2);
    glBindVertexArray(0);
}
