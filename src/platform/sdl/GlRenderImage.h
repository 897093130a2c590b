// A render image on OpenGL: a framebuffer with a colour texture and, when
// asked, a depth buffer (a texture when it is to be sampled). Or a wrapper of
// a framebuffer made elsewhere (the screen), which it neither makes nor frees.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/render/RenderImage.h"

class GlRenderImage : public RenderImage {
public:
    explicit GlRenderImage(const RenderImageDesc& desc);
    GlRenderImage(GLuint framebuffer, int width, int height);
    ~GlRenderImage() override;

    GLuint framebuffer() const { return m_framebuffer; }
    GLuint colorTexture() const { return m_color; }
    // 0 unless the image was made with a depth texture.
    GLuint depthTexture() const { return m_depthTexture; }
    // Ready to draw into; otherwise `error` says why.
    bool complete() const { return m_complete; }
    const std::string& error() const { return m_error; }

private:
    GLuint m_framebuffer = 0, m_color = 0, m_depthTexture = 0, m_depthBuffer = 0;
    bool m_owned = true;
    bool m_complete = false;
    std::string m_error;
};
