#pragma once

#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {

enum class LightType {
    Directional,  ///< the sun: parallel rays, its position does not matter unless aimed
};

/// The scene's sun. Its rays run along its object's forward (+z), or, when aimPoint is set,
/// from its object's position towards that point (so moving the light object moves the sun,
/// as the themes do). The first enabled Light on an active object lights the scene, unless
/// RenderSettings names one.
class Light : public Cloneable<Light> {
  public:
    LightType type = LightType::Directional;
    /// Channels in [0, 1].
    glm::vec3 color{1.0f, 0.96f, 0.9f};
    /// Multiplies colour; 0 leaves only the ambient light.
    float intensity = 1.0f;
    /// World point the light shines towards; unset: along the object's forward.
    std::optional<glm::vec3> aimPoint;

    /// Unit direction the light travels in (world space).
    glm::vec3 direction() const;
};

}  // namespace engine
