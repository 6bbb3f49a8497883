#pragma once

#include "engine/physics/collider.h"

namespace engine {

/// A sphere around `center`; its radius scales by the largest axis of the lossy scale.
class SphereCollider : public Cloneable<SphereCollider, Collider> {
  public:
    SphereCollider() = default;
    explicit SphereCollider(float r, glm::vec3 c = glm::vec3(0.0f)) : radius(r) { center = c; }
    /// Metres in the object's local units.
    float radius = 0.5f;

    detail::ShapeDesc shapeDesc() const override;
    bool describes(const detail::ShapeDesc& d) const override;
};

}  // namespace engine
