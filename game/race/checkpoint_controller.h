#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Collider;
}  // namespace engine

namespace game {

class FinishLineController;

/// On a trigger every event passes before the finish: the player's chest crossing it arms the
/// finish line for the player.
class CheckpointController : public engine::Component {
  public:
    void onTriggerEnter(engine::Collider& other) override;

    engine::Ref<FinishLineController> flc;
    /// The player's field racer (set at race set-up).
    engine::Ref<engine::GameObject> player;
};

}  // namespace game
