// The graphics device on OpenGL 3.3: render images as framebuffers, shaders
// as one program per pass, blits as a full-screen triangle.
//
// Besides a material's parameters, every pass may use these uniforms:
//   _MainTex              the image drawn from
//   _MainTex_TexelSize    (1 / width, 1 / height, width, height) of it
//   _TargetTexelSize      the same for the image drawn into
//   _CameraDepthTexture   the depth buffer of the camera whose effects run
//                         (all far when the camera has no depth texture)
//   _CameraClipPlanes     (near, far) of that camera
// A float parameter fills the first component of a vector uniform.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "platform/render/GraphicsDevice.h"
#include "platform/sdl/GlRenderImage.h"
#include "platform/sdl/GlShader.h"

class GlGraphicsDevice : public GraphicsDevice {
public:
    GlGraphicsDevice() = default;
    ~GlGraphicsDevice() override;

    // Needs the GL context current; false with the reason when the built-in
    // copy does not build.
    bool Init(std::string* error);
    // The camera whose image the effects work on; null depth for none.
    void SetCamera(const GlRenderImage* depth, float nearClip, float farClip);

    std::shared_ptr<RenderImage> CreateRenderImage(const RenderImageDesc& desc) override;

protected:
    std::shared_ptr<Shader> BuildShader(const std::string& resourcePath, const std::string& file,
                                        const ShaderSource& source) override;
    bool Draw(const RenderImage& source, RenderImage& destination, const Material* material, int pass) override;

private:
    std::shared_ptr<GlShader> m_copy;
    GLuint m_vao = 0, m_vbo = 0;
    GLuint m_farDepth = 0;
    const GlRenderImage* m_cameraDepth = nullptr;
    float m_near = 0.3f, m_far = 1000;
};
