/*
 * Holds a fixed table of five looks and turns it into scene objects and per-theme arrays on the
 * environment controller. The table's order is the theme id, and one loop appends a look to the
 * arrays in step, so an index means the same theme in each of them. The sun is a single light with
 * a fixed aim point; the stands are only positions that it is later moved to. Building does not
 * choose a theme or start the rain, so the controller's setTheme has to run afterwards for a look
 * to appear.
 */
#include "game/camera/environment_builder.h"

#include <array>
#include <string>

#include "engine/core/transform.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "game/camera/environment_controller.h"
#include "game/scene/track_layout.h"

namespace game {

namespace {

using Look = EnvironmentBuilder::ThemeLook;

// Four of the parameters share the type glm::vec3, so swapped colours still compile: keep the
// order top, horizon, ground, sun. The table below is filled through this function at program
// start, so look() should not be called from another source's static initialisers.
engine::Sky sky(glm::vec3 top, glm::vec3 horizon, glm::vec3 ground, glm::vec3 sun, float sunSize) {
    engine::Sky s;
    s.topColor = top;
    s.horizonColor = horizon;
    s.groundColor = ground;
    s.sunColor = sun;
    s.sunSize = sunSize;
    return s;
}

// The five looks, by theme id. Sun stands are high for midday, low and far for dusk; at night
// the "sun" is the floodlights straight above the track, over a dark sky with no disc.
const std::array<Look, EnvironmentController::THEME_COUNT> LOOKS = {{
    {"Sunny",
     sky({0.22f, 0.45f, 0.85f}, {0.70f, 0.83f, 0.95f}, {0.35f, 0.35f, 0.32f}, {1.0f, 0.95f, 0.8f},
         2.5f),
     {0.72f, 0.27f, 0.20f, 1.0f},  // the classic red running surface
     {80.0f, 160.0f, -60.0f},      // behind the side cameras: the runners' faces are lit
     1.1f,
     {1.0f, 0.96f, 0.9f},
     {0.45f, 0.47f, 0.50f},
     0.0f},
    {"Pink",
     sky({0.80f, 0.42f, 0.68f}, {1.0f, 0.76f, 0.86f}, {0.40f, 0.30f, 0.35f}, {1.0f, 0.88f, 0.92f},
         3.0f),
     {0.22f, 0.36f, 0.66f, 1.0f},  // a blue track against the pink sky
     {90.0f, 110.0f, -40.0f},
     0.95f,
     {1.0f, 0.86f, 0.92f},
     {0.50f, 0.42f, 0.48f},
     0.0f},
    {"Overcast",
     sky({0.50f, 0.53f, 0.57f}, {0.68f, 0.70f, 0.72f}, {0.30f, 0.30f, 0.30f}, {0.8f, 0.8f, 0.8f},
         0.0f),
     {0.50f, 0.20f, 0.17f, 1.0f},  // darker: the rain has soaked it
     {-20.0f, 200.0f, 30.0f},
     0.45f,
     {0.85f, 0.88f, 0.92f},
     {0.55f, 0.57f, 0.60f},
     0.004f},
    {"Night",
     sky({0.01f, 0.02f, 0.06f}, {0.06f, 0.08f, 0.16f}, {0.03f, 0.03f, 0.04f}, {0.8f, 0.85f, 1.0f},
         0.0f),
     {0.60f, 0.24f, 0.20f, 1.0f},  // bright under the floodlights
     {30.0f, 220.0f, 10.0f},
     1.05f,
     {0.90f, 0.94f, 1.0f},
     {0.12f, 0.13f, 0.18f},
     0.0f},
    {"Dusk",
     sky({0.25f, 0.20f, 0.45f}, {1.0f, 0.55f, 0.25f}, {0.30f, 0.22f, 0.20f}, {1.0f, 0.60f, 0.30f},
         3.5f),
     {0.66f, 0.30f, 0.20f, 1.0f},
     {-260.0f, 35.0f, 80.0f},
     0.8f,
     {1.0f, 0.62f, 0.38f},
     {0.35f, 0.30f, 0.32f},
     0.0015f},
}};

/// The rain box: as wide as a good part of the stadium around the camera, thin.
constexpr glm::vec3 RAIN_EMITTER_SIZE{60.0f, 1.0f, 60.0f};

}  // namespace

// The range is tested before indexing, so -1 and 5 both give SUNNY. The reference points into the
// static table and stays valid while the program runs.
const EnvironmentBuilder::ThemeLook& EnvironmentBuilder::look(int theme) {
    const bool known = theme >= 0 && theme < static_cast<int>(LOOKS.size());
    return LOOKS[known ? theme : EnvironmentController::SUNNY];
}

glm::vec3 EnvironmentBuilder::stadiumCentre() {
    // Halfway along z between the back bend and the finish, at ground level: limits of -40 and
    // 100, for instance, would give z = 30.
    return {0.0f, 0.0f, 0.5f * (TrackLayout::BACK_BEND_Z + TrackLayout::FINISH_Z)};
}

EnvironmentBuilder::Scenery EnvironmentBuilder::build(
    engine::Scene& scene, EnvironmentController& controller,
    std::shared_ptr<engine::Material> trackMaterial, engine::Ref<engine::GameObject> rainFollows) {
    Scenery out;
    out.root = scene.createObject("Environment");
    out.renderSettings = out.root->addComponent<engine::RenderSettings>();

    auto sunObject = scene.createObject("Sun", out.root);
    out.sun = sunObject->addComponent<engine::Light>();
    // Set once and shared by the themes: moving the light to another stand changes its angle while
    // it still points at the middle.
    out.sun->aimPoint = stadiumCentre();
    out.renderSettings->sun = out.sun;

    // Without clearing, a second build would append to the old entries: ten skies in place of
    // five, and themeCount() would report ten themes.
    controller.skyboxMaterials.clear();
    controller.trackColors.clear();
    controller.lightPositions.clear();
    controller.lightIntensities.clear();
    controller.lightColors.clear();
    controller.ambientColors.clear();
    controller.fogDensities.clear();
    // Each pass must append exactly one entry to each array. Leaving one out for a single look
    // would shift the later themes in that array, so Dusk (4) would find no entry there.
    for (const Look& l : LOOKS) {
        auto skyMaterial = l.sky.toMaterial();
        skyMaterial->name = std::string("Sky ") + l.name;
        controller.skyboxMaterials.push_back(skyMaterial);
        controller.trackColors.push_back(l.trackColor);
        auto stand = scene.createObject(std::string("Sun Stand ") + l.name, out.root);
        // The offset sets the height of the sun over the middle. Sunny stands 160 up and 100 out,
        // about 58 degrees; Dusk stands 35 up and 272 out, about 7 degrees.
        stand->transform().setPosition(stadiumCentre() + l.sunOffset);
        controller.lightPositions.push_back(stand);
        controller.lightIntensities.push_back(l.sunIntensity);
        controller.lightColors.push_back(l.sunColor);
        controller.ambientColors.push_back(l.ambientColor);
        controller.fogDensities.push_back(l.fogDensity);
    }

    auto rainObject = scene.createObject("Rain", out.root);
    // A starting place only: once rainFollows is set, the controller's lateUpdate moves the
    // emitter each frame.
    rainObject->transform().setPosition(stadiumCentre() +
                                        glm::vec3(0.0f, controller.rainHeight, 0.0f));
    out.rain = rainObject->addComponent<engine::ParticleSystem>();
    out.rain->emitterSize = RAIN_EMITTER_SIZE;

    // The controller shares this material with its other holders, so the colour that setTheme
    // writes shows wherever the material is used.
    controller.trackMaterial = std::move(trackMaterial);
    controller.light = out.sun;
    controller.rainParticles = out.rain;
    controller.renderSettings = out.renderSettings;
    controller.rainFollows = rainFollows;
    return out;
}

}  // namespace game
