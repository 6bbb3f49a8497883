#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace engine {
class Random;
}

namespace game {

class SpectatorAnimator;

/// One spectator in the stands: once the figure is in the scene it waits a random while and
/// starts cheering, mirrored or not by a coin toss.
class SpectatorController : public engine::Component {
  public:
    /// One chance in this many, every tenth of a second, that the cheering starts.
    static constexpr int CHANCES = 11;
    static constexpr float STEP_SECONDS = 0.1f;

    /// The figure's animation (it defines the bool "cheer"). Scene.
    engine::Ref<SpectatorAnimator> animator;
    /// Draws of the crowd, shared by every figure (null: the scene's random service).
    std::shared_ptr<engine::Random> random;

    void start() override;
    /// Every 0.1 s draws 0..10; on 1 sets "cheer" and mirrors the figure on a coin toss
    /// (negates its x scale).
    engine::Routine initAnimation();

  private:
    engine::Random* draws() const;
};

}  // namespace game
