/*
 * Points the light at its aim point, or along its object's forward when that is unset or
 * practically at the object's position.
 */
#include "engine/render/light.h"

#include <glm/geometric.hpp>

#include "engine/core/transform.h"

namespace engine {

glm::vec3 Light::direction() const {
    if (aimPoint) {
        const glm::vec3 d = *aimPoint - transform().position();
        if (glm::length(d) > 1e-6f)
            return glm::normalize(d);
    }
    return glm::normalize(transform().forward());
}

}  // namespace engine
