/*
 * Builds each shape as a plain list of triangles, three vertices each with no index buffer, in a
 * unit-sized space centred on the origin. The helpers append to a shared vertex list, build()
 * picks the helper and its detail, and upload() joins the results into one vertex buffer, noting
 * where each shape and detail lies in it. upload() and release() need a current GL context.
 */
#include "platform/desktop/ShapeMeshes.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>

namespace platform {
namespace {

using engine::MeshShape;

// Gives all three corners one flat normal, pointing to the side from which a, b, c run
// counter-clockwise, so the order of the arguments matters. The corners must span an area: a zero
// cross product cannot be normalised.
void triangle(std::vector<ShapeVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

// Splits along the diagonal from a to c, so the corners must go round the edge in order and lie in
// one plane for both halves to share a normal.
void quad(std::vector<ShapeVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    triangle(out, a, b, c);
    triangle(out, a, c, d);
}

void box(std::vector<ShapeVertex>& out) {
    const float h = 0.5f;
    const glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                            {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    // Each face has its own vertices, 36 in all, so that normals are not shared across edges and
    // the edges stay sharp. The corner order turns every normal outwards.
    quad(out, p[0], p[3], p[2], p[1]); // -z
    quad(out, p[4], p[5], p[6], p[7]); // +z
    quad(out, p[0], p[4], p[7], p[3]); // -x
    quad(out, p[1], p[2], p[6], p[5]); // +x
    quad(out, p[3], p[7], p[6], p[2]); // +y
    quad(out, p[0], p[1], p[5], p[4]); // -y
}

// Index i may equal segments: that is a full turn, back at the first point, which closes the
// shape.
glm::vec3 ring(int i, int segments, float y, float radius) {
    const float a =
        2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
    return {std::cos(a) * radius, y, std::sin(a) * radius};
}

// Sides with smooth normals (cylinder and cone share this), caps flat.
void lathe(std::vector<ShapeVertex>& out, float top_radius, int segments) {
    // Zero for a cylinder, whose normals are then level, and 0.5 for a cone, whose normals tilt
    // upwards.
    const float slope = 0.5f - top_radius; // radius lost over the unit height
    for (int i = 0; i < segments; ++i) {
        const glm::vec3 b0 = ring(i, segments, -0.5f, 0.5f),
                        b1 = ring(i + 1, segments, -0.5f, 0.5f);
        const glm::vec3 t0 = ring(i, segments, 0.5f, top_radius),
                        t1 = ring(i + 1, segments, 0.5f, top_radius);
        auto normal = [slope](glm::vec3 p) {
            // Doubling the bottom radius of 0.5 gives an outward part of length 1. A cone's side
            // runs 0.5 inwards over a height of 1, so (1, 0.5) is square to it.
            return glm::normalize(glm::vec3(p.x, 0.0f, p.z) * 2.0f + glm::vec3(0, slope, 0));
        };
        // Normals come from the bottom ring and serve the top too, since a cone's tip has no
        // radius to take a direction from.
        const glm::vec3 n0 = normal(b0), n1 = normal(b1);
        out.push_back({b0, n0});
        out.push_back({t0, n0});
        out.push_back({t1, n1});
        out.push_back({b0, n0});
        out.push_back({t1, n1});
        out.push_back({b1, n1});
        triangle(out, {0, -0.5f, 0}, b0, b1);
        // A cone has no top to close, and its zero-area cap would have no normal.
        if (top_radius > 0.0f) {
            triangle(out, {0, 0.5f, 0}, t1, t0);
        }
    }
}

// Rings run from the top pole to the bottom one, segments around the y axis. This makes rings *
// segments * 6 vertices, 504 for 7 by 12.
void sphere(std::vector<ShapeVertex>& out, int rings, int segments) {
    auto point = [&](int r, int s) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(r) / rings;
        const float phi = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
        return glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                         std::sin(theta) * std::sin(phi)) *
               0.5f;
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const glm::vec3 a = point(r, s), b = point(r + 1, s), c = point(r + 1, s + 1),
                            d = point(r, s + 1);
            for (glm::vec3 v : {a, b, c, a, c, d}) {
                // With the centre at the origin, a point's direction is its normal. This also
                // holds at the poles, where one triangle of each patch shrinks to no area.
                out.push_back({v, glm::normalize(v)});
            }
        }
    }
}

void wedge(std::vector<ShapeVertex>& out) {
    const float h = 0.5f;
    // The ridge runs along z at x = 0, above a floor of full size.
    const glm::vec3 bl{-h, -h, -h}, br{h, -h, -h}, fl{-h, -h, h}, fr{h, -h, h};
    const glm::vec3 rb{0, h, -h}, rf{0, h, h};
    quad(out, bl, fl, rf, rb); // left slope
    quad(out, br, rb, rf, fr); // right slope
    triangle(out, bl, rb, br); // back gable
    triangle(out, fl, fr, rf); // front gable
    quad(out, bl, br, fr, fl); // floor
}

void flat_quad(std::vector<ShapeVertex>& out) {
    const float h = 0.5f;
    const glm::vec3 a{-h, -h, 0}, b{h, -h, 0}, c{h, h, 0}, d{-h, h, 0};
    // The same square is stored facing -z and then +z, so it shows from both sides under one-sided
    // drawing, each side with its own normal.
    quad(out, a, d, c, b);
    quad(out, a, b, c, d);
}

} // namespace

std::vector<ShapeVertex> ShapeMeshes::build(MeshShape shape, Detail detail) {
    // Only the round shapes have a lower detail; the others build the same vertices for either.
    const bool near = detail == Detail::Near;
    std::vector<ShapeVertex> out;
    switch (shape) {
    case MeshShape::Box:
        box(out);
        break;
    case MeshShape::Cylinder:
        lathe(out, 0.5f, near ? 14 : 6);
        break;
    case MeshShape::Sphere:
        sphere(out, near ? 7 : 4, near ? 12 : 7);
        break;
    case MeshShape::Cone:
        lathe(out, 0.0f, near ? 14 : 6);
        break;
    case MeshShape::Quad:
        flat_quad(out);
        break;
    case MeshShape::Wedge:
        wedge(out);
        break;
    }
    return out;
}

void ShapeMeshes::upload() {
    std::vector<ShapeVertex> all;
    for (int shape = 0; shape < shape_count; ++shape) {
        for (int detail = 0; detail < detail_count; ++detail) {
            auto part = build(static_cast<MeshShape>(shape), static_cast<Detail>(detail));
            // The start is the vertex count so far, so it has to be noted before the part is
            // appended: after a first part of 36 vertices the next starts at 36.
            ranges_[shape * detail_count + detail] = {static_cast<GLint>(all.size()),
                                                      static_cast<GLsizei>(part.size())};
            all.insert(all.end(), part.begin(), part.end());
        }
    }
    // Overwrites the buffer's name, so a repeated upload needs release() first.
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(ShapeVertex)),
                 all.data(), GL_STATIC_DRAW);
}

void ShapeMeshes::release() {
    if (vbo_) {
        glDeleteBuffers(1, &vbo_);
        // Zero marks the buffer as gone, which makes a second release() harmless.
        vbo_ = 0;
    }
}

} // namespace platform
