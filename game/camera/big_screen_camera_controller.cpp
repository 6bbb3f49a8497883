/*
 * Turns its own object a step towards the player's racer in each late update, and leaves it alone
 * once the race status is past STATUS_GO.
 */
#include "game/camera/big_screen_camera_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/math3d.h"
#include "engine/core/transform.h"
#include "engine/time/time.h"
#include "game/race/race_manager.h"

namespace game {

void BigScreenCameraController::lateUpdate() {
    if (!raceManager || raceManager->raceStatus > RaceManager::STATUS_GO)
        return;
    const engine::Ref<engine::GameObject> player = raceManager->player;
    if (!player)
        return;
    engine::Transform& self = transform();
    const glm::quat towards =
        engine::lookRotation(player->transform().position() - self.position(), engine::VEC_UP);
    // In a frame of 0.02 s the share is 0.32 of the remaining turn.
    self.setRotation(engine::slerp(self.rotation(), towards, tightness * time().deltaTime()));
}

}  // namespace game
