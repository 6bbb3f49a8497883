#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A capsule around `center` along one local axis. `height` is the total length, caps
/// included (a height below 2 × radius gives a sphere).
class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
  public:
    static constexpr int X_AXIS = 0;
    static constexpr int Y_AXIS = 1;
    static constexpr int Z_AXIS = 2;

    CapsuleCollider() = default;
    CapsuleCollider(float r, float h, int dir = Y_AXIS) : radius(r), height(h), direction(dir) {}
    float radius = 0.5f;
    float height = 2.0f;
    /// X_AXIS, Y_AXIS or Z_AXIS (other values count as Y_AXIS).
    int direction = Y_AXIS;

    detail::ShapeDesc shapeDesc() const override;
    bool describes(const detail::ShapeDesc& d) const override;
};

}  // namespace engine
