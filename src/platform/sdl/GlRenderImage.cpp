/*
 * Makes the GL objects behind a render image, or wraps a framebuffer that belongs to someone else.
 * The constructor from a description attaches colour and optional depth, then records whether GL
 * accepts the result, so callers must check complete() before drawing. m_owned decides whether the
 * destructor frees anything.
 */
#include "platform/sdl/GlRenderImage.h"

#include <cstdio>

GlRenderImage::GlRenderImage(const RenderImageDesc& desc) : RenderImage(desc) {
    GLint previous = 0;
    // This is the draw binding. Putting it back at the end through GL_FRAMEBUFFER sets the read
    // binding to it as well.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bool half = desc.format == RenderImageFormat::RGBAHalf;
    glGenTextures(1, &m_color);
    glBindTexture(GL_TEXTURE_2D, m_color);
    glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_RGBA8, desc.width, desc.height, 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    // Linear filtering is what scales an image down and up in a blit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps filter taps at the border from blending in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    // A depth texture is made only when depth itself is asked for too; depthTexture alone gives no
    // depth attachment.
    if (desc.depth && desc.depthTexture) {
        glGenTextures(1, &m_depthTexture);
        glBindTexture(GL_TEXTURE_2D, m_depthTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, desc.width, desc.height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Depths are not filtered, since a mean of a near and a far surface is a depth where
        // neither lies.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depthTexture, 0);
    } else if (desc.depth) {
        glGenRenderbuffers(1, &m_depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, desc.width, desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    m_complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!m_complete) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "a %dx%d render image is incomplete (GL status 0x%04x)", desc.width, desc.height,
                      status);
        m_error = buf;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// A wrapper has no colour texture, so it can be drawn into but the device's Draw refuses it as a
// source. It counts as complete without being checked.
GlRenderImage::GlRenderImage(GLuint framebuffer, int width, int height)
    : RenderImage(RenderImageDesc{width, height, true, RenderImageFormat::RGBA8, false}),
      m_framebuffer(framebuffer),
      m_owned(false),
      m_complete(true) {}

GlRenderImage::~GlRenderImage() {
    // The names of a wrapped framebuffer stay with whoever made them.
    if (!m_owned) return;
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_color) glDeleteTextures(1, &m_color);
    if (m_depthTexture) glDeleteTextures(1, &m_depthTexture);
    if (m_depthBuffer) glDeleteRenderbuffers(1, &m_depthBuffer);
}
