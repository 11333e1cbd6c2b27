#pragma once

#include "platform/desktop/GlProgram.hpp"

#include <glm/vec2.hpp>

namespace platform {

// An off-screen picture at a share of the window's resolution that the 3D
// view is drawn into and then stretched over the window, so that a slow
// device shades fewer pixels; the interface is drawn on top at full size.
class ScaledTarget {
public:
    // The picture's size for a window of this size: at least a pixel each way.
    static glm::ivec2 size_for(glm::ivec2 window, float scale);

    void init();
    void release();
    // Draws from here on go into the picture, cleared, at `size`.
    void begin(glm::ivec2 size);
    // Back to the framebuffer in use before, the picture stretched over it.
    void present(glm::ivec2 window);

private:
    void resize(glm::ivec2 size);

    GlProgram program_;
    GLuint vao_ = 0;
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    GLint outer_framebuffer_ = 0;
    glm::ivec2 size_{0};
};

} // namespace platform
