#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Light;
class Material;
class ParticleSystem;
class RenderSettings;
}  // namespace engine

namespace game {

/// Switches the stadium between its visual themes: sky, track colour, sun position and
/// strength, rain. The looks are scene data, one entry per theme in each array; setTheme puts
/// the chosen theme's entries into the scene's render settings, the track's shared material,
/// the sun light and the rain, and stores the theme under "Theme". An array without an entry
/// for the theme (or a missing render object) leaves that part of the look as it was.
class EnvironmentController : public engine::Cloneable<EnvironmentController> {
  public:
    // Theme ids.
    static constexpr int SUNNY = 0;
    static constexpr int PINK = 1;
    static constexpr int OVERCAST = 2;
    static constexpr int NIGHT = 3;
    static constexpr int DUSK = 4;
    /// The number of themes when the scene gives no skies.
    static constexpr int THEME_COUNT = 5;

    // --- the looks, indexed by theme (scene data) ---------------------------------------------
    /// The sky of each theme ("Sky" materials); its length is the number of themes.
    std::vector<std::shared_ptr<const engine::Material>> skyboxMaterials;
    /// The running track's colour in each theme (channels in [0, 1]).
    std::vector<glm::vec4> trackColors;
    /// Where the sun light stands in each theme (the nodes' world positions).
    std::vector<engine::Ref<engine::GameObject>> lightPositions;
    std::vector<float> lightIntensities;
    /// The sun's colour and the ambient light of each theme (dusk is orange, night dark).
    std::vector<glm::vec3> lightColors;
    std::vector<glm::vec3> ambientColors;
    /// Haze towards the horizon in each theme (0: clear air).
    std::vector<float> fogDensities;

    /// The running track's material, shared by every track piece.
    std::shared_ptr<engine::Material> trackMaterial;
    /// The sun light.
    engine::Ref<engine::Light> light;
    /// Rain, used by OVERCAST.
    engine::Ref<engine::ParticleSystem> rainParticles;
    /// Where the sky and ambient light go; null: the scene's first RenderSettings.
    engine::Ref<engine::RenderSettings> renderSettings;
    /// The rain keeps `rainHeight` units above this object (the camera rig), so it falls
    /// wherever the camera looks; null: the rain stays where it was put.
    engine::Ref<engine::GameObject> rainFollows;
    float rainHeight = 12.0f;

    /// The theme shown.
    int currentTheme = SUNNY;

    /// currentTheme = theme, then setTheme(theme).
    void init(int theme);
    /// Applies the theme's look, stores it under "Theme" and makes it currentTheme. A theme
    /// outside 0..themeCount()-1 (a damaged store) is logged and SUNNY is applied; the stored
    /// theme is then left as it is.
    void setTheme(int theme);
    /// One theme on, wrapping from the last to SUNNY.
    void nextTheme();
    /// One theme back, wrapping from SUNNY to the last.
    void prevTheme();
    /// The number of skies, or THEME_COUNT when the scene gives none.
    int themeCount() const;
    /// The rain runs (it is emitting).
    bool raining() const;

    /// Keeps the rain over the camera.
    void lateUpdate() override;

  private:
    engine::Ref<engine::RenderSettings> settings() const;
    void applyLight(int theme);
    void applyRain(bool on);
};

}  // namespace game
