/*
 * Compiles a vertex and a fragment shader and links them into one program, owned by the object and
 * deleted with it. Each failing step frees what was made before it and reports the driver's log.
 */
#include "platform/sdl/GlProgram.h"

#include <vector>

namespace {
// The driver's log of a shader or program, by its getters.
template <class GetIv, class GetLog>
std::string InfoLog(GLuint id, GetIv getIv, GetLog getLog) {
    // The reported length includes the ending zero. With no log, the one zeroed byte yields an
    // empty string.
    GLint n = 0;
    getIv(id, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> buf(static_cast<std::size_t>(n > 1 ? n : 1));
    getLog(id, n, nullptr, buf.data());
    return buf.data();
}

GLuint Compile(GLenum type, const char* source, std::string& log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = InfoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    if (m_id) glDeleteProgram(m_id);
}

bool GlProgram::Build(const char* name, const char* vs, const char* fs, std::string* error) {
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    if (!v) {
        if (error) *error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        if (error) *error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    m_id = glCreateProgram();
    glAttachShader(m_id, v);
    glAttachShader(m_id, f);
    glLinkProgram(m_id);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
    if (!ok) {
        // The log is read before the program is deleted, and m_id returns to 0 so that the
        // destructor does not delete it again.
        if (error) *error = std::string(name) + " link: " + InfoLog(m_id, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(m_id);
        m_id = 0;
        return false;
    }
    return true;
}
