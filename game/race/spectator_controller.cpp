/*
 * Starts a routine that delays a figure's cheer by a random time, then may mirror it; without a
 * random source the figure stays seated.
 */
#include "game/race/spectator_controller.h"

#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "game/race/spectator_animator.h"

namespace game {

engine::Random* SpectatorController::draws() const {
    return random ? random.get() : services().random;
}

void SpectatorController::start() {
    startRoutine(initAnimation());
}

engine::Routine SpectatorController::initAnimation() {
    engine::Random* r = draws();
    if (!r)
        co_return;
    for (;;) {
        // The wait follows the draw even when it hits, so cheering starts after 0.1 s at the
        // earliest.
        const int draw = r->range(0, CHANCES);
        co_await engine::seconds(STEP_SECONDS);
        if (draw == 1)
            break;
    }
    if (animator)
        animator->setBool(SpectatorAnimator::CHEER, true);
    if (r->range(0, 2) == 1)
        transform().localScale.x = -transform().localScale.x;
}

}  // namespace game
