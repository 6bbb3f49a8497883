#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"

namespace game {

/// Switches the stadium between its visual themes: sky, track colour, sun position and
/// strength, rain. The looks are scene data, one entry per theme in each array; setTheme puts
/// the chosen theme's values into the applied fields, which the renderer reads, and stores the
/// theme under "Theme".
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
    /// The sky of each theme, by material name; its length is the number of themes.
    std::vector<std::string> skyboxMaterials;
    /// The running track's colour in each theme (channels in [0, 1]).
    std::vector<glm::vec4> trackColors;
    /// Where the sun light stands in each theme (world position).
    std::vector<glm::vec3> lightPositions;
    std::vector<float> lightIntensities;

    /// The theme shown.
    int currentTheme = SUNNY;

    // --- the applied look, read by the renderer ----------------------------------------------
    std::string skybox;
    glm::vec4 trackColor{1.0f};
    glm::vec3 lightPosition{0.0f};
    float lightIntensity = 1.0f;
    /// The rain runs (OVERCAST only).
    bool raining = false;

    /// currentTheme = theme, then setTheme(theme).
    void init(int theme);
    /// Applies the theme's look, stores it under "Theme" and makes it currentTheme. A theme
    /// outside 0..themeCount()-1 (a damaged store) is logged and SUNNY is applied and stored.
    void setTheme(int theme);
    /// One theme on, wrapping from the last to SUNNY.
    void nextTheme();
    /// One theme back, wrapping from SUNNY to the last.
    void prevTheme();
    /// The number of skies, or THEME_COUNT when the scene gives none.
    int themeCount() const;
};

}  // namespace game
