// Draws the UI over the 3D view: canvases in draw order, and in each, parents
// before children and later siblings above. Images are colour × their
// button's tint, rounded and filled from the left; text labels come from the
// TextCache, wrapped to their rectangle and centred on it vertically.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/Math.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/SpriteCache.h"
#include "platform/sdl/TextCache.h"

class World;
class Canvas;
class GameObject;

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string* error);
    // `width`×`height` is the framebuffer in pixels; the UI is laid out for
    // the window size the world's input holds.
    void Draw(World& world, int width, int height);
    // A plain label in framebuffer pixels (top-left origin) on a dark
    // backing: the debug overlay.
    void DrawLabel(const std::string& text, float x, float y, int pixelSize, Color color);
    // Ends the frame for the caches.
    void EndFrame() { m_text.EndFrame(); }
    // Draw calls made by the last Draw and labels since.
    int drawCalls() const { return m_drawCalls; }
    TextCache& textCache() { return m_text; }

private:
    // Blending on, depth off, the UI program and quad bound.
    void Begin();
    // Pixels, top-left origin.
    void Rectangle(Rect px, Color color, float radius, float fill, GLuint texture, int mode);
    void DrawObject(GameObject& g, const Canvas& canvas, Vec2 windowSize, float pixelRatio);
    void Walk(GameObject& g, const Canvas& canvas, Vec2 windowSize, float pixelRatio, bool root);

    GlProgram m_program;
    GLuint m_vao = 0, m_vbo = 0;
    GLint m_uRect = -1, m_uScreen = -1, m_uColor = -1, m_uRadius = -1, m_uFill = -1, m_uMode = -1, m_uTex = -1;
    int m_width = 0, m_height = 0;
    int m_drawCalls = 0;
    TextCache m_text;
    SpriteCache m_sprites;
};
