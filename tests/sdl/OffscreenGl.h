// Test support: SDL on its off-screen video driver and the dummy audio driver
// (set before SDL starts), a GL window the size of the test's frame, and
// pixel reads of what the renderer drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"

inline void UseOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline std::string ToText(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Rows top-down, RGBA.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// Opens the window or records why it could not; tests skip on `skipReason`.
class OffscreenGl {
public:
    OffscreenGl(int width, int height) {
        UseOffscreenDrivers();
        std::string error;
        if (m_window.Open("hopbeat test", width, height, false, false, &error) != SdlWindow::OpenResult::Ok) {
            skipReason = "no OpenGL 3.3 context off screen: " + error;
            return;
        }
        if (!renderer.Init(&error)) initError = error;
    }
    // Sets the world's window size, runs one step, draws it and reads it
    // back.
    Frame Draw(World& world, double dt = 1.0 / 60.0) {
        world.input().SetWindowSize(m_window.windowSize());
        int w = 0, h = 0;
        m_window.DrawableSize(w, h);
        world.onRender = [&, w, h](World& wd) { renderer.Render(wd, w, h); };
        world.Step(dt);
        world.Render();
        world.onRender = nullptr;
        return Read(w, h);
    }
    // Runs one frame of `world` at time `now` (its steps, then the drawing
    // between the last two) and reads it back.
    Frame DrawFrame(World& world, double now) {
        world.input().SetWindowSize(m_window.windowSize());
        int w = 0, h = 0;
        m_window.DrawableSize(w, h);
        world.onRender = [&, w, h](World& wd) { renderer.Render(wd, w, h); };
        world.Frame(now);
        world.onRender = nullptr;
        return Read(w, h);
    }
    static Frame Read(int w, int h) {
        Frame f;
        f.width = w;
        f.height = h;
        std::vector<std::uint8_t> up(static_cast<std::size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        f.rgba.resize(up.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(&up[static_cast<std::size_t>(h - 1 - y) * w * 4], static_cast<std::size_t>(w) * 4,
                        &f.rgba[static_cast<std::size_t>(y) * w * 4]);
        return f;
    }
    void Swap() { m_window.Swap(); }

private:
    // Before the renderer, so the context outlives its GL objects.
    SdlWindow m_window;

public:
    std::string skipReason;
    std::string initError;
    GlRenderer renderer;
};

#define SKIP_WITHOUT_GL(gl)                                            \
    do {                                                               \
        if (!(gl).skipReason.empty()) GTEST_SKIP() << (gl).skipReason; \
        ASSERT_TRUE((gl).initError.empty()) << (gl).initError;         \
    } while (0)

// A camera at (0, 0, -5) looking down +z at the origin.
inline Camera& AddCamera(World& world, Color background = {0.19f, 0.3f, 0.47f, 1}) {
    GameObject& g = world.CreateObject("camera");
    g.SetPosition({0, 0, -5});
    auto& cam = g.AddComponent<Camera>();
    cam.backgroundColor = background;
    return cam;
}

// Light travelling along +z (straight into the screen): faces towards the
// camera get all of it.
inline Light& AddFrontLight(World& world, float intensity = 1) {
    GameObject& g = world.CreateObject("light");
    auto& l = g.AddComponent<Light>();
    l.intensity = intensity;
    return l;
}

inline MeshRenderer& AddMesh(World& world, MeshShape shape, Vec3 pos, Color color, Vec3 scale = Vec3::One()) {
    GameObject& g = world.CreateObject("mesh");
    g.SetPosition(pos);
    g.SetLocalScale(scale);
    auto& r = g.AddComponent<MeshRenderer>();
    r.SetMesh(shape);
    r.SetColor(color);
    return r;
}
