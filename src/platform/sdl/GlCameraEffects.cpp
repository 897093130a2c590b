/*
 * Gives a camera with image effects a temporary image to draw into, then runs its effects from
 * that image onto the framebuffer bound before. BeginCamera records the framebuffers and viewport
 * and leaves the image bound; EndCamera uses that record to put them back, so the two must enclose
 * one camera's drawing. m_target is set only between them and tells EndCamera whether there is
 * work to do.
 */
#include "platform/sdl/GlCameraEffects.h"

#include "platform/render/Camera.h"
#include "platform/render/ImageEffectChain.h"

namespace {
bool WantsDepthTexture(const Camera& camera) {
    return (static_cast<int>(camera.depthTextureMode) & static_cast<int>(DepthTextureMode::Depth)) != 0;
}

// The switches a blit changes, as the renderer had them.
class SavedSwitches {
public:
    // Blits turn these switches off and use programs of their own; the destructor puts back what
    // was read here.
    SavedSwitches() {
        for (std::size_t i = 0; i < kCaps.size(); ++i) m_on[i] = glIsEnabled(kCaps[i]);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m_depthMask);
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
    }
    ~SavedSwitches() {
        for (std::size_t i = 0; i < kCaps.size(); ++i) {
            if (m_on[i])
                glEnable(kCaps[i]);
            else
                glDisable(kCaps[i]);
        }
        glDepthMask(m_depthMask);
        glUseProgram(static_cast<GLuint>(m_program));
    }

private:
    static constexpr std::array<GLenum, 4> kCaps{GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
    std::array<GLboolean, 4> m_on{};
    GLboolean m_depthMask = GL_TRUE;
    GLint m_program = 0;
};
}  // namespace

bool GlCameraEffects::Init(std::string* error) {
    if (!m_device.Init(error)) return false;
    GraphicsDevice::SetCurrent(&m_device);
    return true;
}

bool GlCameraEffects::BeginCamera(Camera* camera, int width, int height, bool clears) {
    // Cleared first, so that after an early return EndCamera does nothing.
    m_target = nullptr;
    m_camera.Reset();
    if (!camera || camera->imageEffects.empty()) return false;
    // Read before GetTemporary, because making a new image leaves both bindings on the old draw
    // framebuffer.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_readFramebuffer);
    glGetIntegerv(GL_VIEWPORT, m_viewport.data());

    RenderImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.depth = true;
    desc.depthTexture = WantsDepthTexture(*camera);
    RenderImage* target = m_device.GetTemporary(desc);
    auto* gl = dynamic_cast<GlRenderImage*>(target);
    // Without an image of its own the camera draws straight to the screen.
    if (!gl) return false;
    if (!clears) {
        // A camera that draws over others works on the whole picture.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_drawFramebuffer));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl->framebuffer());
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer());
    glViewport(0, 0, width, height);
    m_target = target;
    m_camera = camera;
    return true;
}

void GlCameraEffects::EndCamera() {
    if (!m_target) return;
    RenderImage* target = m_target;
    m_target = nullptr;
    {
        SavedSwitches saved;
        // If the reference no longer gives a camera, the effects are skipped, but the image is
        // still released and the bindings restored.
        if (Camera* camera = m_camera.Get()) {
            auto* gl = static_cast<GlRenderImage*>(target);
            m_device.SetCamera(WantsDepthTexture(*camera) ? gl : nullptr, camera->nearClipPlane, camera->farClipPlane);
            // This wrapper does not own the framebuffer, so its destruction frees nothing.
            GlRenderImage screen(static_cast<GLuint>(m_drawFramebuffer), target->width(), target->height());
            ImageEffectChain::Run(*camera, *target, screen, m_device);
            // The device keeps a bare pointer to the depth image, so it is dropped before the
            // image is released.
            m_device.SetCamera(nullptr, camera->nearClipPlane, camera->farClipPlane);
        }
    }
    m_device.ReleaseTemporary(target);
    m_camera.Reset();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_readFramebuffer));
    glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
}
