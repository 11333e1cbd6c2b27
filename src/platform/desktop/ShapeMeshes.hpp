#pragma once

#include "engine/render/MeshRenderer.hpp"

#include <array>
#include <epoxy/gl.h>
#include <glm/vec3.hpp>
#include <vector>

namespace platform {

struct ShapeVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// The unit primitives every scene shape is scaled from, in one vertex buffer:
// each fits the cube from -0.5 to 0.5, so a renderer's size is its extent.
// Cylinders and cones stand along y; the wedge is a gable roof whose ridge
// runs along z; the quad faces -z and is two-sided.
class ShapeMeshes {
public:
    struct Range {
        GLint first = 0;
        GLsizei count = 0;
    };

    static std::vector<ShapeVertex> build(engine::MeshShape shape);

    // Uploads all shapes; needs a current GL context.
    void upload();
    void release();
    GLuint buffer() const { return vbo_; }
    Range range(engine::MeshShape shape) const { return ranges_[static_cast<int>(shape)]; }

private:
    GLuint vbo_ = 0;
    std::array<Range, 6> ranges_{};
};

} // namespace platform
