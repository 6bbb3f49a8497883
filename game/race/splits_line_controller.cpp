/*
 * Passes a trigger contact on to the SplitsController when racerOfChest yields a racer for the
 * collider; other contacts are ignored.
 */
#include "game/race/splits_line_controller.h"

#include "engine/physics/collider.h"
#include "game/race/finish_line_controller.h"
#include "game/race/splits_controller.h"

namespace game {

void SplitsLineController::onTriggerEnter(engine::Collider& other) {
    const engine::Ref<engine::GameObject> racer = FinishLineController::racerOfChest(other);
    if (racer && sc)
        sc->registerRacer(racer);
}

}  // namespace game
