/*
 * Applies one of the stadium's looks to shared scene objects: render settings, track material, sun
 * light and rain. init, nextTheme and prevTheme all go through setTheme, which settles the index,
 * copies whatever entries the arrays hold for it and stores the choice. The number of themes
 * follows the sky array alone, so the other arrays may be shorter. Where the rain falls is handled
 * apart from the theme, in lateUpdate.
 */
#include "game/camera/environment_controller.h"

#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "game/shell/pref_keys.h"

namespace game {

namespace {

/// The entry of `values` for `theme`, or null when the scene gave the array no such entry.
template <class T>
const T* themeValue(const std::vector<T>& values, int theme) {
    // The pointer goes into the array itself, so it holds only until the vector is next changed.
    return theme >= 0 && static_cast<std::size_t>(theme) < values.size() ? &values[theme] : nullptr;
}

}  // namespace

int EnvironmentController::themeCount() const {
    return skyboxMaterials.empty() ? THEME_COUNT : static_cast<int>(skyboxMaterials.size());
}

void EnvironmentController::init(int theme) {
    currentTheme = theme;
    setTheme(theme);
}

engine::Ref<engine::RenderSettings> EnvironmentController::settings() const {
    // The result of the search is not kept, so it runs again on each call while renderSettings is
    // unset.
    return renderSettings ? renderSettings : scene().findComponent<engine::RenderSettings>();
}

void EnvironmentController::setTheme(int theme) {
    // A theme the game does not have (a damaged store) shows SUNNY and is left stored until
    // the user picks another.
    const bool known = theme >= 0 && theme < themeCount();
    if (!known) {
        if (services().log) {
            services().log->warn(
                "the stored setting \"{}\" is out of range ({} is not one of the {} themes): "
                "SUNNY is shown until another is picked",
                PrefKeys::THEME, theme, themeCount());
        }
        theme = SUNNY;
    }
    // With five skies, init(9) ends up with 0 here, and nextTheme then goes on to 1.
    currentTheme = theme;
    if (auto rs = settings()) {
        if (auto sky = themeValue(skyboxMaterials, theme))
            rs->skybox = *sky;
        if (auto ambient = themeValue(ambientColors, theme))
            rs->ambientColor = *ambient;
        if (auto fog = themeValue(fogDensities, theme))
            rs->fogDensity = *fog;
    }
    if (auto color = themeValue(trackColors, theme); color && trackMaterial)
        trackMaterial->color = *color;
    applyLight(theme);
    // `known` dates from before the fallback: a range test at this point would pass SUNNY and
    // overwrite the stored number.
    if (known && services().prefs)
        services().prefs->setInt(PrefKeys::THEME, theme);
    applyRain(theme == OVERCAST);
}

void EnvironmentController::applyLight(int theme) {
    if (!light)
        return;
    // The array entry and the Ref inside it can each be missing. The position is copied once, so a
    // node moved later has no effect until the next setTheme.
    if (auto node = themeValue(lightPositions, theme); node && *node)
        light->transform().setPosition((*node)->transform().position());
    if (auto intensity = themeValue(lightIntensities, theme))
        light->intensity = *intensity;
    if (auto color = themeValue(lightColors, theme))
        light->color = *color;
}

void EnvironmentController::applyRain(bool on) {
    if (!rainParticles)
        return;
    if (on) {
        rainParticles->play();
    } else {
        // The drops in the air fall on; no new ones start.
        rainParticles->stop();
    }
}

bool EnvironmentController::raining() const {
    return rainParticles && rainParticles->isEmitting();
}

void EnvironmentController::lateUpdate() {
    if (!rainParticles || !rainFollows)
        return;
    // Done in dry themes too, so the emitter is already in place when OVERCAST starts it. With the
    // default rainHeight, a rig at y = 3 puts it at y = 15.
    rainParticles->transform().setPosition(rainFollows->transform().position() +
                                           glm::vec3(0.0f, rainHeight, 0.0f));
}

void EnvironmentController::nextTheme() {
    int theme = currentTheme + 1;
    if (theme >= themeCount())
        theme = 0;
    currentTheme = theme;
    setTheme(theme);
}

void EnvironmentController::prevTheme() {
    int theme = currentTheme - 1;
    // From SUNNY, 0 - 1 gives -1, which wraps to 4 when there are five themes.
    if (theme < 0)
        theme = themeCount() - 1;
    currentTheme = theme;
    setTheme(theme);
}

}  // namespace game
