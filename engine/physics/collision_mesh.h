#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// Triangles for a MeshCollider, in the collider object's local space: positions, optional
/// texture coordinates (one per position, or none) and three indices per triangle.
struct CollisionMesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    /// A `width` × `height` quad in the local x-y plane, centred, facing -z (towards a camera
    /// that looks along +z at it); UV (0, 0) at the (-x, -y) corner, (1, 1) at (+x, +y).
    static std::shared_ptr<const CollisionMesh> quad(float width = 1.0f, float height = 1.0f);
    /// A `width` × `depth` plane in the local x-z plane, centred, facing +y; UV (0, 0) at the
    /// (-x, -z) corner, (1, 1) at (+x, +z).
    static std::shared_ptr<const CollisionMesh> plane(float width = 10.0f, float depth = 10.0f);
    /// Throws std::invalid_argument if an index is out of range, the index count is not a
    /// multiple of three, or there are UVs but not one per position.
    void validate() const;
};

}  // namespace engine
