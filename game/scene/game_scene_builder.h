#pragma once

#include <glm/vec2.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/race/race_triggers.h"
#include "game/scene/stadium_builder.h"
#include "game/scene/ui_builder.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class GlobalController;

/// The game scene in code: builds the stadium's markers, every manager, every screen and
/// window with its named controls and tags, and wires every reference and tuning value.
/// Tests, tools and the game all build their scene through it.
class GameSceneBuilder {
  public:
    /// Builds into `scene`; the UI is laid out for `windowSize` pixels; the stands hold their
    /// crowd when `crowd`.
    GameSceneBuilder(engine::Scene& scene, glm::vec2 windowSize, bool crowd = true);

    /// Builds everything; returns the scene's GlobalController (start-up runs on its first
    /// frame).
    engine::Ref<GlobalController> build();

  private:
    void buildManagers();
    /// The track, its furniture, the race camera rig and the environment (sky, sun, rain).
    void buildStadium();
    /// The finish line's celebration particles (they play when the user's best is beaten).
    engine::Ref<engine::ParticleSystem> buildCelebration();
    void buildCanvas();
    void buildStartScreen();
    void buildSetupScreen();
    /// The previous / next theme buttons and the theme's name on the setup screen.
    void buildThemeSwitch(const engine::Ref<engine::GameObject>& screen);
    void buildCharacterCreatorScreen();
    void buildRaceScreens();
    void buildOtherScreens();
    void buildWindows();
    void buildTransitionAndNotification();
    void bindControls();

    engine::Ref<engine::GameObject> screen(const char* name);

    engine::Scene& scene_;
    glm::vec2 windowSize_;
    bool crowd_;
    UiBuilder ui_;
    engine::Ref<engine::GameObject> managers_;
    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<GlobalController> gc_;
    Stadium stadium_;
    RaceTriggers raceTriggers_;
};

}  // namespace game
