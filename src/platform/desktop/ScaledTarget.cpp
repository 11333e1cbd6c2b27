/*
 * Holds an off-screen colour texture and depth buffer that the 3D view is drawn into at a reduced
 * size, then stretches that picture over the window. Each frame, begin() remembers the bound
 * framebuffer and redirects drawing, and present() binds the old one again and draws the picture,
 * so the two go in pairs, after init(). The storage is rebuilt when begin() gets a size other than
 * the last.
 */
#include "platform/desktop/ScaledTarget.hpp"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// One triangle over the whole window, its texture coordinates from its corners.
const char* stretch_vertex = R"(
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_uv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

const char* stretch_fragment = R"(
in vec2 v_uv;
uniform sampler2D u_picture;
out vec4 o_color;
void main() {
    o_color = vec4(texture(u_picture, v_uv).rgb, 1.0);
}
)";

} // namespace

glm::ivec2 ScaledTarget::size_for(glm::ivec2 window, float scale) {
    // A scale that is not finite counts as 1, since clamp would let NaN through. A 1280 by 720
    // window at 0.5 gives 640 by 360, and at 0 it gives 1 by 1.
    const float s = std::isfinite(scale) ? std::clamp(scale, 0.0f, 1.0f) : 1.0f;
    auto side = [s](int pixels) {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) * s)));
    };
    return {side(window.x), side(window.y)};
}

void ScaledTarget::init() {
    program_ = GlProgram(stretch_vertex, stretch_fragment);
    // The triangle's corners come from gl_VertexID, so this stays without attributes; a core
    // profile still needs one bound to draw.
    glGenVertexArrays(1, &vao_);
}

void ScaledTarget::release() {
    if (framebuffer_) {
        glDeleteFramebuffers(1, &framebuffer_);
    }
    if (color_) {
        glDeleteTextures(1, &color_);
    }
    if (depth_) {
        glDeleteRenderbuffers(1, &depth_);
    }
    if (vao_) {
        glDeleteVertexArrays(1, &vao_);
    }
    framebuffer_ = color_ = depth_ = vao_ = 0;
    // Back to zero, so the next begin() finds its size different and builds the storage again.
    size_ = glm::ivec2(0);
    program_ = GlProgram();
}

void ScaledTarget::resize(glm::ivec2 size) {
    if (!framebuffer_) {
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &color_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    size_ = size;
}

void ScaledTarget::begin(glm::ivec2 size) {
    // Read before resize(), which binds framebuffer_ itself and would otherwise be remembered as
    // the outer one.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &outer_framebuffer_);
    if (size != size_) {
        resize(size);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size.x, size.y);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ScaledTarget::present(glm::ivec2 window) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outer_framebuffer_));
    glViewport(0, 0, window.x, window.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    program_.use();
    glUniform1i(program_.uniform("u_picture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace platform
