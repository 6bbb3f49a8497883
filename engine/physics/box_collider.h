#pragma once

#include <glm/vec3.hpp>

#include "engine/physics/collider.h"

namespace engine {

/// An oriented box around `center`, axes of its object; also the static ground.
class BoxCollider : public Cloneable<BoxCollider, Collider> {
  public:
    BoxCollider() = default;
    explicit BoxCollider(glm::vec3 boxSize, glm::vec3 boxCenter = glm::vec3(0.0f)) : size(boxSize) {
        center = boxCenter;
    }
    /// Full edge lengths in the object's local units (scaled by its lossy scale).
    glm::vec3 size{1.0f};

    detail::ShapeDesc shapeDesc() const override;
    bool describes(const detail::ShapeDesc& d) const override;
};

}  // namespace engine
