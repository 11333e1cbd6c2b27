#pragma once

#include "platform/desktop/Gl.hpp"

#include <string>

namespace platform {

// The shading languages the game's shaders are written for. Their bodies
// carry no version line and keep to what GLSL 3.30 and GLSL ES 3.00 share,
// so one source serves a desktop GL 3.3 core context and GL ES 3.0 / WebGL 2.
enum class GlslTarget { Desktop330, Es300 };

// A linked vertex and fragment shader pair. Compile errors are fatal to the
// front end, so they throw with the driver's log.
class GlProgram {
public:
    GlProgram() = default;
    // Compiles for the current context's language. `defines` (#define lines)
    // follow the header, choosing a variant of the bodies: a software
    // renderer runs both sides of a branch, so variants beat branches.
    GlProgram(const char* vertex_body, const char* fragment_body, const std::string& defines = {});
    GlProgram(GlslTarget target, const char* vertex_body, const char* fragment_body,
              const std::string& defines = {});
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    // The version line and default precisions every shader starts with.
    static std::string header(GlslTarget target);
    // Which language the current context speaks.
    static GlslTarget context_target();

    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

} // namespace platform
