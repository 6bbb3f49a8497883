#pragma once

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
class Button;
class Slider;
}  // namespace engine

namespace game {

class GlobalController;

/// The stadium's sound in the scene: the race sounds' controller and its six sources, the
/// menu music with its tracks, the cues that play the race, the camera's ears, and the sound
/// rows of the settings window. Clips come from the scene's audio service; without one (the
/// simulator) every source is silent.
class AudioSceneBuilder {
  public:
    AudioSceneBuilder(engine::Scene& scene, engine::Ref<GlobalController> gc)
        : scene_(scene), gc_(std::move(gc)) {}

    /// The managers, under `managers`; the listener on `camera`.
    void build(engine::Ref<engine::GameObject> managers, engine::Ref<engine::GameObject> camera);
    /// The settings window's sound rows bound to the music and the race sounds: `toggle`
    /// mutes the music, `musicSlider` sets its volume (0 to 1), `soundSlider` the stored
    /// "Audio Volume" (0 to 0.2, every race sound at 1 at the top); the choices are stored as
    /// they are made.
    void bindSettings(engine::Ref<engine::Button> toggle, engine::Ref<engine::Slider> musicSlider,
                      engine::Ref<engine::Slider> soundSlider);

  private:
    engine::Scene& scene_;
    engine::Ref<GlobalController> gc_;
};

}  // namespace game
