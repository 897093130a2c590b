/*
 * Builds each pass of a shader source into its own linked program and records that program's
 * active uniforms. Building is all or nothing: either every pass is kept in source order, so an
 * index into the source's passes also fits pass(), or none is.
 */
#include "platform/sdl/GlShader.h"

namespace {
std::vector<std::string> PassNames(const ShaderSource& source) {
    std::vector<std::string> names;
    for (const ShaderPassSource& p : source.passes) names.push_back(p.name);
    return names;
}

std::vector<GlShader::Uniform> ActiveUniforms(GLuint program) {
    GLint count = 0, longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<GlShader::Uniform> out;
    // The longest length counts the terminating zero, so GL's write fits; with no uniforms the
    // buffer is one character and the loop does not run.
    std::string name(static_cast<std::size_t>(longest > 0 ? longest : 1), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), longest, &length, &size, &type, name.data());
        std::string n = name.substr(0, static_cast<std::size_t>(length));
        // Arrays are reported by their first element.
        if (n.size() > 3 && n.ends_with("[0]")) n.resize(n.size() - 3);
        // For "tint[0]" the entry is named "tint", which GL resolves to the same location. Members
        // of uniform blocks have no location and are listed with -1.
        out.push_back({n, glGetUniformLocation(program, n.c_str()), type});
    }
    return out;
}
}  // namespace

GlShader::GlShader(GraphicsDevice& device, const std::string& resourcePath, const std::string& label,
                   const ShaderSource& source, std::string* error)
    : Shader(device, resourcePath, PassNames(source)) {
    for (const ShaderPassSource& p : source.passes) {
        Pass pass;
        pass.program = std::make_unique<GlProgram>();
        std::string name = label + " pass \"" + p.name + "\"";
        if (!pass.program->Build(name.c_str(), source.vertex.c_str(), p.fragment.c_str(), error)) {
            // Drops the passes already built, so pass() gives null for every index and m_built
            // stays false.
            m_passes.clear();
            return;
        }
        pass.uniforms = ActiveUniforms(pass.program->id());
        m_passes.push_back(std::move(pass));
    }
    m_built = true;
}

const GlShader::Pass* GlShader::pass(int index) const {
    if (index < 0 || index >= static_cast<int>(m_passes.size())) return nullptr;
    return &m_passes[static_cast<std::size_t>(index)];
}

void GlShader::Released() {
    // Destroys the programs, so pointers obtained from pass() must not be used afterwards.
    m_passes.clear();
    m_built = false;
}
