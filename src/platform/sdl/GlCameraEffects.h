// The window's side of camera image effects: a camera that has effects draws
// into an image of its own, and its effects then run from that image onto
// the framebuffer it would have drawn into. Owns the GL graphics device and
// makes it current.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <string>

#include "platform/Object.h"
#include "platform/sdl/GlGraphicsDevice.h"

class Camera;

class GlCameraEffects {
public:
    GlCameraEffects() = default;
    GlCameraEffects(const GlCameraEffects&) = delete;
    GlCameraEffects& operator=(const GlCameraEffects&) = delete;

    // Needs the GL context current.
    bool Init(std::string* error);
    // Before the camera draws: when it has image effects, binds an image for
    // it of `width`×`height` (holding what is on screen already unless the
    // camera clears) and returns true.
    bool BeginCamera(Camera* camera, int width, int height, bool clears);
    // After it drew: runs its effects onto the framebuffer bound before, and
    // puts back the GL state the renderer goes on with.
    void EndCamera();
    // Once per frame, after the last camera.
    void EndFrame() { m_device.EndFrame(); }

    GlGraphicsDevice& device() { return m_device; }

private:
    GlGraphicsDevice m_device;
    Ref<Camera> m_camera;
    RenderImage* m_target = nullptr;
    GLint m_drawFramebuffer = 0, m_readFramebuffer = 0;
    std::array<GLint, 4> m_viewport{};
};
