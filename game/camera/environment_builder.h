#pragma once

#include <memory>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/render/render_settings.h"

namespace engine {
class Light;
class Material;
class ParticleSystem;
}  // namespace engine

namespace game {

class EnvironmentController;

/// Builds the stadium's scenery for the five themes (render settings, the sun, its five stands,
/// the rain) and fills the environment controller's theme arrays with the looks below.
class EnvironmentBuilder {
  public:
    /// One theme's look.
    struct ThemeLook {
        const char* name;
        engine::Sky sky;
        glm::vec4 trackColor;
        /// Where the sun stands, from the middle of the stadium (world units).
        glm::vec3 sunOffset;
        float sunIntensity;
        glm::vec3 sunColor;
        glm::vec3 ambientColor;
        float fogDensity;
    };
    /// The look of `theme` (0..4; SUNNY for any other).
    static const ThemeLook& look(int theme);

    /// The middle of the stadium: the sun shines towards it.
    static glm::vec3 stadiumCentre();

    /// What was built.
    struct Scenery {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::RenderSettings> renderSettings;
        engine::Ref<engine::Light> sun;
        engine::Ref<engine::ParticleSystem> rain;
    };

    /// Builds "Environment" with the render settings, "Sun", the "Sun Stand ..." nodes and
    /// "Rain", and wires them and `trackMaterial` (the stadium's shared track material; null
    /// until the stadium has one) into `controller`. The rain keeps above `rainFollows` (the
    /// camera rig; null: it stays over the stadium's middle). No theme is applied yet: start-up
    /// does that with the stored "Theme".
    static Scenery build(engine::Scene& scene, EnvironmentController& controller,
                         std::shared_ptr<engine::Material> trackMaterial,
                         engine::Ref<engine::GameObject> rainFollows);
};

}  // namespace game
