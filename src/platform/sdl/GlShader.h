// A shader's passes as linked OpenGL programs, each with its active uniforms
// by name. Unsupported when a pass did not build.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Shader.h"
#include "platform/render/ShaderSource.h"
#include "platform/sdl/GlProgram.h"

class GlShader : public Shader {
public:
    struct Uniform {
        std::string name;
        GLint location = -1;
        GLenum type = 0;
    };
    struct Pass {
        std::unique_ptr<GlProgram> program;
        std::vector<Uniform> uniforms;
    };

    // Builds every pass; on failure `error` holds the compiler's or linker's
    // message for the first pass that did not build, led by `label`.
    GlShader(GraphicsDevice& device, const std::string& resourcePath, const std::string& label,
             const ShaderSource& source, std::string* error);

    // Null for a pass it does not have or after the device is gone.
    const Pass* pass(int index) const;

protected:
    bool Supported() const override { return m_built; }
    void Released() override;

private:
    std::vector<Pass> m_passes;
    bool m_built = false;
};
