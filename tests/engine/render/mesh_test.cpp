/*
 * Verifies the geometry of meshes: winding, normals, size, input checks and appending. The
 * built-in shapes run through one table and are checked triangle by triangle, with the face
 * direction taken from the cross product of two edges. The same cross product checks that a
 * mirrored piece is not turned inside out when it is appended to another mesh.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh.h"

namespace engine {
namespace {

// One shape and the full extent its bounds must have along x, y and z. The mesh is built by a
// function so that this happens inside the loop, where a failure carries the shape's name.
struct MeshCase {
    std::string name;
    std::function<std::shared_ptr<Mesh>()> make;
    glm::vec3 expectedSize;
};

/// The winding the renderer culls by: cross(b - a, c - a) along the outward normals.
TEST(MeshTest, BuiltInShapesFaceOutwardsWithMatchingNormalsAndSize) {
    const std::vector<MeshCase> cases = {
        {"box",
         [] {
             return Mesh::box({2, 1, 3});
         },
         {2, 1, 3}},
        {"sphere", [] { return Mesh::sphere(0.5f); }, {1, 1, 1}},
        {"capsule", [] { return Mesh::capsule(0.5f, 2.0f); }, {1, 2, 1}},
        {"cylinder", [] { return Mesh::cylinder(0.5f, 2.0f); }, {1, 2, 1}},
        {"plane",
         [] {
             return Mesh::plane({10, 4}, {3, 2});
         },
         {10, 0, 4}},
        {"quad",
         [] {
             return Mesh::quad({2, 1});
         },
         {2, 1, 0}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Mesh> m = c.make();
        ASSERT_GT(m->triangleCount(), 0u);
        ASSERT_EQ(m->indices.size() % 3, 0u);
        const Bounds b = m->bounds();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(b.size()[axis], c.expectedSize[axis], 1e-3f);
        int degenerate = 0;
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            const Vertex& a = m->vertices[m->indices[i]];
            const Vertex& v1 = m->vertices[m->indices[i + 1]];
            const Vertex& v2 = m->vertices[m->indices[i + 2]];
            const glm::vec3 face = glm::cross(v1.position - a.position, v2.position - a.position);
            // The cross product is twice the triangle's area in length; near zero it has no usable
            // direction.
            if (glm::length(face) < 1e-7f) {
                ++degenerate;  // the pole rows of a lathe collapse to a point
                continue;
            }
            // Only the sign of the dot product matters, so the sum need not be divided by three.
            const glm::vec3 averaged = a.normal + v1.normal + v2.normal;
            EXPECT_GT(glm::dot(face, averaged), 0.0f)
                << "triangle " << i / 3 << " is wound inwards";
            // These shapes are convex, so outward means away from the centre. In a flat shape the
            // centre lies in the plane of each triangle, and the dot product would be 0.
            if (c.name != "plane" && c.name != "quad") {
                const glm::vec3 centroid = (a.position + v1.position + v2.position) / 3.0f;
                EXPECT_GT(glm::dot(face, centroid - b.center()), 0.0f) << "triangle " << i / 3;
            }
        }
        // Skipped triangles are not checked at all, so they must stay a minority.
        EXPECT_LT(degenerate, static_cast<int>(m->triangleCount()) / 2);
    }
}

TEST(MeshTest, FromVerticesComputesNormalsAndRejectsBadInput) {
    // One triangle in the xz plane wound to face up.
    const std::vector<glm::vec3> p = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // The edges (0, 0, 1) and (1, 0, 0) have the cross product (0, 1, 0), so the computed normals
    // point up.
    const std::shared_ptr<Mesh> m = Mesh::fromVertices(p, {0, 1, 2});
    for (const Vertex& v : m->vertices)
        EXPECT_NEAR(v.normal.y, 1.0f, 1e-6f);
    // Vertices are white when no colours are given.
    EXPECT_EQ(m->vertices[0].color, glm::vec4(1.0f));

    const std::shared_ptr<Mesh> coloured = Mesh::fromVertices(
        p, {0, 1, 2}, {}, {{0, 0}, {0, 1}, {1, 0}}, std::vector<glm::vec4>(3, {1, 0, 0, 1}));
    EXPECT_EQ(coloured->vertices[2].uv, glm::vec2(1, 0));
    EXPECT_EQ(coloured->vertices[1].color, glm::vec4(1, 0, 0, 1));

    // Two indices do not make a whole triangle, index 3 lies beyond the three vertices, and one
    // normal does not match three positions.
    EXPECT_THROW(Mesh::fromVertices(p, {0, 1}), std::invalid_argument);
    EXPECT_THROW(Mesh::fromVertices(p, {0, 1, 3}), std::invalid_argument);
    EXPECT_THROW(Mesh::fromVertices(p, {0, 1, 2}, {{0, 1, 0}}), std::invalid_argument);
}

TEST(MeshTest, AppendPlacesPiecesAndKeepsMirroredPiecesOutward) {
    Mesh ring;
    const std::uint64_t before = ring.version();
    const std::shared_ptr<Mesh> piece = Mesh::box({1, 1, 1});
    ring.append(*piece, glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
    // A negative scale on one axis reverses the winding, which append has to make up for.
    ring.append(*piece, glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)));  // mirrored
    EXPECT_GT(ring.version(), before);
    EXPECT_EQ(ring.triangleCount(), 2 * piece->triangleCount());
    // The moved box is centred at 10 and reaches half a unit further.
    EXPECT_NEAR(ring.bounds().max.x, 10.5f, 1e-5f);
    // Every face of the mirrored copy still faces away from its centre.
    for (std::size_t i = piece->indices.size(); i < ring.indices.size(); i += 3) {
        // The loop starts after the first piece's indices, so just the mirrored copy is visited.
        const glm::vec3 a = ring.vertices[ring.indices[i]].position;
        const glm::vec3 b = ring.vertices[ring.indices[i + 1]].position;
        const glm::vec3 c = ring.vertices[ring.indices[i + 2]].position;
        // That copy is centred on the origin, so a triangle's centroid itself points outwards.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0.0f);
    }
}

}  // namespace
}  // namespace engine
