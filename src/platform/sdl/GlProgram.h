// A linked GLSL program.
#pragma once

#include <epoxy/gl.h>

#include <string>

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure `error` holds the driver's log, prefixed
    // with `name`.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error);
    void Use() const { glUseProgram(m_id); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(m_id, name); }
    GLuint id() const { return m_id; }

private:
    GLuint m_id = 0;
};
