#pragma once

#include <memory>

#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"

namespace engine {

/// A triangle mesh collider (two-sided). Meant for static surfaces (ground pieces, pickable
/// swatches); rays that hit it report the texture coordinate at the hit. On a RigidBody's
/// object it collides only with other bodies' convex colliders. A null or empty mesh takes
/// no part.
class MeshCollider : public Cloneable<MeshCollider, Collider> {
  public:
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<const CollisionMesh> m) : mesh(std::move(m)) {}
    /// Shared, immutable: assign another mesh to change it (validated when it is built).
    std::shared_ptr<const CollisionMesh> mesh;

    detail::ShapeDesc shapeDesc() const override;
    bool describes(const detail::ShapeDesc& d) const override;
};

}  // namespace engine
