/*
 * Builds a linked GL program from two shader bodies, putting a version header and the caller's
 * defines in front of each, and then owns the program's id. A failed compile or link throws
 * instead of leaving a half-made object. An id of 0 means nothing is owned, and moves rely on it.
 * Construction, and destruction of a non-empty program, need the GL context to be current.
 */
#include "platform/desktop/GlProgram.hpp"

#include <stdexcept>
#include <utility>

namespace platform {
namespace {

GLuint compile(GLenum kind, const std::string& header, const std::string& defines,
               const char* body) {
    const GLuint shader = glCreateShader(kind);
    // GLSL wants #version before any other code, so the header comes first; the defines must
    // precede the body whose variant they choose.
    const char* parts[] = {header.c_str(), defines.c_str(), body};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is cut to 2047 characters and has to be read before the shader is deleted.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return shader;
}

} // namespace

std::string GlProgram::header(GlslTarget target) {
    if (target == GlslTarget::Es300) {
        // ES fragment shaders have no default float precision; high keeps
        // world positions and fog distances as exact as on the desktop.
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    }
    return "#version 330 core\n";
}

GlslTarget GlProgram::context_target() {
#ifdef __EMSCRIPTEN__
    return GlslTarget::Es300;
#else
    return epoxy_is_desktop_gl() ? GlslTarget::Desktop330 : GlslTarget::Es300;
#endif
}

GlProgram::GlProgram(const char* vertex_body, const char* fragment_body, const std::string& defines)
    : GlProgram(context_target(), vertex_body, fragment_body, defines) {}

GlProgram::GlProgram(GlslTarget target, const char* vertex_body, const char* fragment_body,
                     const std::string& defines) {
    const std::string top = header(target);
    const GLuint vertex = compile(GL_VERTEX_SHADER, top, defines, vertex_body);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, top, defines, fragment_body);
    id_ = glCreateProgram();
    glAttachShader(id_, vertex);
    glAttachShader(id_, fragment);
    glLinkProgram(id_);
    // An attached shader is only marked for deletion here and goes when the program does.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        // A constructor that throws never reaches the destructor, so the program is deleted here.
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
}

// The source is left with 0, so just one of the two objects deletes the program.
GlProgram::GlProgram(GlProgram&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    if (this != &other) {
        if (id_) {
            glDeleteProgram(id_);
        }
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

GlProgram::~GlProgram() {
    if (id_) {
        glDeleteProgram(id_);
    }
}

} // namespace platform
