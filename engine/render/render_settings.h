#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/render/light.h"
#include "engine/render/material.h"

namespace engine {

/// A gradient sky with a sun disc: topColor overhead, horizonColor at the horizon,
/// groundColor below it; the disc sits opposite the sun light's direction.
struct Sky {
    glm::vec3 topColor{0.25f, 0.45f, 0.85f};
    glm::vec3 horizonColor{0.75f, 0.85f, 0.95f};
    glm::vec3 groundColor{0.35f, 0.35f, 0.32f};
    glm::vec3 sunColor{1.0f, 0.95f, 0.8f};
    /// Angular radius of the disc, degrees; 0 draws none.
    float sunSize = 2.5f;
    /// Height (−1..1, as the sine of the elevation) where horizon turns into top colour;
    /// a smaller value makes a sharper horizon band.
    float horizonBlend = 0.35f;

    /// A "Sky" material holding these values (for an array of skies, one per theme).
    std::shared_ptr<Material> toMaterial() const;
    /// The values of a "Sky" material; properties it lacks keep the defaults above.
    static Sky fromMaterial(const Material& material);
};

/// How the scene is lit and what is behind it: one per scene (the first on an active object
/// counts; none means the defaults below). The environment's controller sets these; the
/// renderer reads them every frame.
class RenderSettings : public Cloneable<RenderSettings> {
  public:
    Sky sky;
    /// A "Sky" material; when set it wins over `sky` (the themes swap whole skies).
    std::shared_ptr<const Material> skybox;
    /// Light every surface gets from all around, channels in [0, 1].
    glm::vec3 ambientColor{0.45f, 0.47f, 0.5f};
    /// The sun; null: the first enabled Light in the scene.
    Ref<Light> sun;
    /// Fog density (exponential squared) towards the horizon colour; 0 for none.
    float fogDensity = 0.0f;

    /// The sky in use: from `skybox` when set, else `sky`.
    Sky activeSky() const;
};

}  // namespace engine
