#include "game/camera/environment_controller.h"

#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/shell/pref_keys.h"

namespace game {

namespace {

/// The entry of `values` for `theme`, or `fallback` when the scene gave the array no such entry.
template <class T>
T themeValue(const std::vector<T>& values, int theme, const T& fallback) {
    return theme >= 0 && static_cast<std::size_t>(theme) < values.size() ? values[theme] : fallback;
}

}  // namespace

int EnvironmentController::themeCount() const {
    return skyboxMaterials.empty() ? THEME_COUNT : static_cast<int>(skyboxMaterials.size());
}

void EnvironmentController::init(int theme) {
    currentTheme = theme;
    setTheme(theme);
}

void EnvironmentController::setTheme(int theme) {
    if (theme < 0 || theme >= themeCount()) {
        if (services().log) {
            services().log->warn("theme {} is not one of the {} themes: SUNNY is shown", theme,
                                 themeCount());
        }
        theme = SUNNY;
    }
    currentTheme = theme;
    skybox = themeValue(skyboxMaterials, theme, skybox);
    trackColor = themeValue(trackColors, theme, trackColor);
    lightPosition = themeValue(lightPositions, theme, lightPosition);
    lightIntensity = themeValue(lightIntensities, theme, lightIntensity);
    if (services().prefs)
        services().prefs->setInt(PrefKeys::THEME, theme);
    raining = theme == OVERCAST;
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
    if (theme < 0)
        theme = themeCount() - 1;
    currentTheme = theme;
    setTheme(theme);
}

}  // namespace game
