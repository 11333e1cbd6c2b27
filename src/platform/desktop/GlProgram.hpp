#pragma once

#include <epoxy/gl.h>
#include <string>

namespace platform {

// A linked vertex and fragment shader pair. Compile errors are fatal to the
// front end, so they throw with the driver's log.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const char* vertex_source, const char* fragment_source);
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    ~GlProgram();

    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

} // namespace platform
