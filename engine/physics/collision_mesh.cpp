/*
 * Builds two centred rectangles, one upright and one lying flat, and checks the indices and UVs of
 * a mesh. Both builders list four corners and reuse them in two triangles, while validate() throws
 * at the first rule that fails and changes nothing.
 */
#include "engine/physics/collision_mesh.h"

#include <stdexcept>
#include <string>

namespace engine {

std::shared_ptr<const CollisionMesh> CollisionMesh::quad(float width, float height) {
    const float x = width * 0.5f;
    const float y = height * 0.5f;
    auto m = std::make_shared<CollisionMesh>();
    m->positions = {{-x, -y, 0.0f}, {x, -y, 0.0f}, {x, y, 0.0f}, {-x, y, 0.0f}};
    m->uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // The order 0, 2, 1 sets the facing: edges (2x, 2y, 0) and (2x, 0, 0) have the cross product
    // (0, 0, -4xy), towards -z.
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

std::shared_ptr<const CollisionMesh> CollisionMesh::plane(float width, float depth) {
    const float x = width * 0.5f;
    const float z = depth * 0.5f;
    auto m = std::make_shared<CollisionMesh>();
    m->positions = {{-x, 0.0f, -z}, {x, 0.0f, -z}, {x, 0.0f, z}, {-x, 0.0f, z}};
    m->uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Edges (2x, 0, 2z) and (2x, 0, 0) give (0, 4xz, 0), so the same order faces +y here.
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

void CollisionMesh::validate() const {
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("collision mesh: index count " +
                                    std::to_string(indices.size()) + " is not a multiple of 3");
    // With 4 positions the largest valid index is 3.
    for (std::uint32_t i : indices)
        if (i >= positions.size())
            throw std::invalid_argument("collision mesh: index " + std::to_string(i) +
                                        " out of range (" + std::to_string(positions.size()) +
                                        " positions)");
    if (!uvs.empty() && uvs.size() != positions.size())
        throw std::invalid_argument("collision mesh: " + std::to_string(uvs.size()) + " UVs for " +
                                    std::to_string(positions.size()) + " positions");
}

}  // namespace engine
