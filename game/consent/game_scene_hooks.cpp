/*
 * Hides the panel first, then switches off the log; without a service, does nothing.
 */
#include "game/consent/game_scene_hooks.h"

#include "game/consent/compliance_service.h"

namespace game {

void GameSceneHooks::start() {
    if (!service)
        return;
    service->hideAntiAddictionPanel();
    service->switchOffAntiAddictionLog();
}

}  // namespace game
