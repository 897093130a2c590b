/*
 * Implements the graphics device as full-screen draws from one image into another. Init builds the
 * plain copy shader, the covering triangle and a one-pixel far depth texture, and Draw depends on
 * all three. A draw picks the material's pass or the copy, fills that pass's uniforms by name, and
 * samples the camera depth last given to SetCamera.
 */
#include "platform/sdl/GlGraphicsDevice.h"

#include <algorithm>

#include "platform/Log.h"

namespace {
// Plain copy. Going down in size it averages four taps a quarter of a target
// pixel apart, so a 4x reduction reads every source pixel instead of
// aliasing; at equal or larger size it is one exact tap.
const char* kCopy = R"(#version 330 core
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _TargetTexelSize;
#pass Copy
in vec2 vUv;
out vec4 outColor;
void main() {
    vec2 spread = step(_TargetTexelSize.zw, _MainTex_TexelSize.zw - 0.5) * _TargetTexelSize.xy * 0.25;
    outColor = 0.25 * (texture(_MainTex, vUv + vec2(-spread.x, -spread.y)) +
                       texture(_MainTex, vUv + vec2(spread.x, -spread.y)) +
                       texture(_MainTex, vUv + vec2(-spread.x, spread.y)) +
                       texture(_MainTex, vUv + vec2(spread.x, spread.y)));
}
)";

// The shader's declared type decides how many components are used: a vec2 takes x and y, an int or
// bool takes x with its fraction cut off. Types not listed are left unset.
void SetVectorUniform(const GlShader::Uniform& u, Vec4 v) {
    switch (u.type) {
        case GL_FLOAT:
            glUniform1f(u.location, v.x);
            break;
        case GL_FLOAT_VEC2:
            glUniform2f(u.location, v.x, v.y);
            break;
        case GL_FLOAT_VEC3:
            glUniform3f(u.location, v.x, v.y, v.z);
            break;
        case GL_FLOAT_VEC4:
            glUniform4f(u.location, v.x, v.y, v.z, v.w);
            break;
        case GL_INT:
        case GL_BOOL:
            glUniform1i(u.location, static_cast<GLint>(v.x));
            break;
        default:
            break;
    }
}

// A 200×100 image gives (0.005, 0.01, 200, 100).
Vec4 TexelSize(const RenderImage& image) {
    auto w = static_cast<float>(image.width()), h = static_cast<float>(image.height());
    return {1 / w, 1 / h, w, h};
}
}  // namespace

GlGraphicsDevice::~GlGraphicsDevice() {
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    if (m_farDepth) glDeleteTextures(1, &m_farDepth);
}

bool GlGraphicsDevice::Init(std::string* error) {
    std::string why;
    std::optional<ShaderSource> copy = ShaderSource::Parse(kCopy, &why);
    if (copy) {
        std::string buildError;
        m_copy = std::make_shared<GlShader>(*this, "copy", "image copy", *copy, &buildError);
        why = buildError;
    }
    // Checked before the GL objects below are made, so a failed Init leaves none of them behind.
    if (!m_copy || !m_copy->isSupported()) {
        if (error) *error = "image copy: " + why;
        return false;
    }
    // One triangle that covers the whole target.
    const float corners[] = {-1, -1, 3, -1, -1, 3};
    // The triangle's long edge is the line x + y = 2, which passes through (1, 1), so the whole
    // clip square from -1 to 1 lies inside it and no inner edge crosses the picture.
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    // Depth 1 is the far plane, so a shader that samples depth without a camera depth texture sees
    // everything as far away.
    const float far = 1;
    glGenTextures(1, &m_farDepth);
    glBindTexture(GL_TEXTURE_2D, m_farDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, 1, 1, 0, GL_RED, GL_FLOAT, &far);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void GlGraphicsDevice::SetCamera(const GlRenderImage* depth, float nearClip, float farClip) {
    // Kept as a bare pointer: the image must outlive the draws made until the next SetCamera.
    m_cameraDepth = depth;
    m_near = nearClip;
    m_far = farClip;
}

std::shared_ptr<RenderImage> GlGraphicsDevice::CreateRenderImage(const RenderImageDesc& desc) {
    auto image = std::make_shared<GlRenderImage>(desc);
    if (image->complete()) return image;
    Log::Error(image->error());
    return nullptr;
}

std::shared_ptr<Shader> GlGraphicsDevice::BuildShader(const std::string& resourcePath, const std::string& file,
                                                      const ShaderSource& source) {
    std::string error;
    auto shader = std::make_shared<GlShader>(*this, resourcePath, file, source, &error);
    // A shader that failed to build is still returned, and isSupported tells the caller so.
    if (!shader->isSupported()) Log::Error("shader \"" + resourcePath + "\": " + error);
    return shader;
}

// Returns false before touching GL state when an image is of the wrong kind, the source has no
// colour texture, the target is incomplete or the pass does not exist. On success the framebuffer,
// viewport, switches and program stay changed, so callers that need them must save them.
bool GlGraphicsDevice::Draw(const RenderImage& source, RenderImage& destination, const Material* material, int pass) {
    auto* from = dynamic_cast<const GlRenderImage*>(&source);
    auto* to = dynamic_cast<GlRenderImage*>(&destination);
    if (!from || !to || !from->colorTexture() || !to->complete() || !m_copy) return false;
    const GlShader::Pass* program =
        material ? static_cast<const GlShader&>(material->shader()).pass(pass) : m_copy->pass(0);
    if (!program) return false;

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->framebuffer());
    glViewport(0, 0, to->width(), to->height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    program->program->Use();

    // Each sampler bound takes the next texture unit, in the order of the pass's uniforms.
    GLint unit = 0;
    auto bind = [&](const GlShader::Uniform& u, GLuint texture) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(u.location, unit);
        ++unit;
    };
    // Built-in names are matched first, so a material parameter with one of those names is not
    // looked up.
    for (const GlShader::Uniform& u : program->uniforms) {
        if (u.name == "_MainTex") {
            bind(u, from->colorTexture());
        } else if (u.name == "_MainTex_TexelSize") {
            SetVectorUniform(u, TexelSize(source));
        } else if (u.name == "_TargetTexelSize") {
            SetVectorUniform(u, TexelSize(destination));
        } else if (u.name == "_CameraDepthTexture") {
            bind(u, m_cameraDepth && m_cameraDepth->depthTexture() ? m_cameraDepth->depthTexture() : m_farDepth);
        } else if (u.name == "_CameraClipPlanes") {
            SetVectorUniform(u, {m_near, m_far, 0, 0});
        } else if (const MaterialParameter* p = material ? material->Find(u.name) : nullptr) {
            if (u.type == GL_SAMPLER_2D) {
                if (p->type != MaterialParameter::Type::Texture) continue;
                // The material does not keep the image alive; once it is gone, texture 0 is bound
                // in its place.
                auto image = std::dynamic_pointer_cast<GlRenderImage>(p->texture.lock());
                bind(u, image ? image->colorTexture() : 0);
            } else if (p->type == MaterialParameter::Type::Vector) {
                SetVectorUniform(u, p->vector);
            } else if (p->type == MaterialParameter::Type::Float) {
                SetVectorUniform(u, {p->value, 0, 0, 0});
            }
        }
    }
    glBindVertexArray(m_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Code that binds a texture without choosing a unit, as the render image constructor does,
    // then works on unit 0.
    glActiveTexture(GL_TEXTURE0);
    return true;
}
