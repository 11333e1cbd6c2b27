/*
 * Builds every basic shape at near and far detail and checks its cost and its geometry. Meshes are
 * plain triangle lists, three vertices to a triangle, so vertex counts measure the cost directly.
 * One table of budgets drives both tests.
 */
#include "platform/desktop/ShapeMeshes.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using engine::MeshShape;
using platform::ShapeMeshes;
using Detail = ShapeMeshes::Detail;

struct Budget {
    MeshShape shape;
    const char* name;
    std::size_t near_vertices; // at most
    // Only a closed shape has an inside, so only these have their normals checked for facing out.
    bool closed;
};

// What a frame can afford with dozens of each in view under a software
// renderer.
const Budget budgets[] = {
    {MeshShape::Box, "box", 36, true},        {MeshShape::Cylinder, "cylinder", 180, true},
    {MeshShape::Sphere, "sphere", 600, true}, {MeshShape::Cone, "cone", 180, true},
    {MeshShape::Quad, "quad", 12, false},     {MeshShape::Wedge, "wedge", 24, true},
};

TEST(ShapeMeshes, EveryShapeKeepsToItsBudgetAndFarDetailCostsLess) {
    for (const auto& budget : budgets) {
        SCOPED_TRACE(budget.name);
        const auto near = ShapeMeshes::build(budget.shape, Detail::Near);
        const auto far = ShapeMeshes::build(budget.shape, Detail::Far);
        EXPECT_LE(near.size(), budget.near_vertices);
        EXPECT_LE(far.size(), near.size());
        // Small meshes such as the box have little to drop and need only cost no more than near. A
        // cylinder of 180 vertices may keep at most 90 when far.
        if (near.size() > 100) {
            EXPECT_LE(far.size() * 2, near.size()) << "a far round shape at half the cost";
        }
        for (const auto* mesh : {&near, &far}) {
            // An empty mesh would pass the budget and the division by three, so it is ruled out
            // here.
            ASSERT_FALSE(mesh->empty());
            EXPECT_EQ(mesh->size() % 3, 0u);
        }
    }
}

TEST(ShapeMeshes, EveryShapeFitsTheUnitCubeWithUnitNormalsFacingOut) {
    for (const auto& budget : budgets) {
        for (Detail detail : {Detail::Near, Detail::Far}) {
            SCOPED_TRACE(testing::Message()
                         << budget.name << (detail == Detail::Near ? " near" : " far"));
            const auto mesh = ShapeMeshes::build(budget.shape, detail);
            for (std::size_t i = 0; i + 2 < mesh.size(); i += 3) {
                glm::vec3 centre(0.0f);
                for (std::size_t k = i; k < i + 3; ++k) {
                    const auto& v = mesh[k];
                    // The largest coordinate by size, so one comparison covers all six sides of a
                    // cube centred on the origin. The small margin allows for float rounding.
                    EXPECT_LE(glm::max(glm::abs(v.position).x,
                                       glm::max(glm::abs(v.position).y, glm::abs(v.position).z)),
                              0.5f + 1e-5f);
                    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
                    centre += v.position / 3.0f;
                }
                if (budget.closed) {
                    // From the origin, the triangle's centre lies in the direction its outer side
                    // should face. On a box's top the normal (0, 1, 0) and a centre at y 0.5 give
                    // 0.5, and a flipped normal gives -0.5. A face whose plane passes through the
                    // origin gives 0, hence the small allowance below it.
                    EXPECT_GE(glm::dot(mesh[i].normal, centre), -1e-4f) << "triangle " << i / 3;
                }
            }
        }
    }
}

} // namespace
