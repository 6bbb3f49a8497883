/*
 * Resolves the entering collider to its racer and sets the finish line's flag only for a non-null
 * match with `player`.
 */
#include "game/race/checkpoint_controller.h"

#include "engine/physics/collider.h"
#include "game/race/finish_line_controller.h"

namespace game {

void CheckpointController::onTriggerEnter(engine::Collider& other) {
    const engine::Ref<engine::GameObject> racer = FinishLineController::racerOfChest(other);
    if (racer && racer == player && flc)
        flc->isActive = true;
}

}  // namespace game
