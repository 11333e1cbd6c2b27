#pragma once

#include "engine/render/MeshRenderer.hpp"
#include "platform/desktop/Gl.hpp"

#include <array>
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
// runs along z; the quad faces -z and is two-sided. Round shapes come in two
// levels of detail: near, low-poly but round to the eye, and far, for
// shapes only a few pixels wide; flat ones are the same at both.
class ShapeMeshes {
public:
    enum class Detail { Near, Far };
    static constexpr int shape_count = 6;
    static constexpr int detail_count = 2;

    struct Range {
        GLint first = 0;
        GLsizei count = 0;
    };

    static std::vector<ShapeVertex> build(engine::MeshShape shape, Detail detail = Detail::Near);

    // Uploads all shapes; needs a current GL context.
    void upload();
    void release();
    GLuint buffer() const { return vbo_; }
    Range range(engine::MeshShape shape, Detail detail = Detail::Near) const {
        return ranges_[static_cast<int>(shape) * detail_count + static_cast<int>(detail)];
    }

private:
    GLuint vbo_ = 0;
    std::array<Range, shape_count * detail_count> ranges_{};
};

} // namespace platform
