/*
 * Turns chest contacts with the finish trigger into finishers. A contact is traced up to its
 * racer, tested for time, checkpoint and duplicates, then handed to the race manager for its
 * place. Without init before a race, racers already placed would stay shut out.
 */
#include "game/race/finish_line_controller.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/race/race_manager.h"

namespace game {

namespace {
/// The chest collider's node sits this many levels below the racer object.
constexpr int CHEST_DEPTH = 7;
}  // namespace

engine::Ref<engine::GameObject> FinishLineController::racerOfChest(
    const engine::Collider& collider) {
    const engine::GameObject& chest = collider.object();
    if (!chest.compareTag("Chest"))
        return {};
    engine::Ref<engine::GameObject> node = chest.ref();
    // Stops early at a missing parent, so a chest with too few ancestors yields null.
    for (int level = 0; level < CHEST_DEPTH && node; ++level)
        node = node->parent();
    return node;
}

void FinishLineController::init() {
    isActive = false;
    finishers = 0;
    finished_.clear();
    // The last race's celebration ends with its results.
    if (yayParticles)
        yayParticles->stop();
}

void FinishLineController::onTriggerEnter(engine::Collider& other) {
    const engine::Ref<engine::GameObject> racer = racerOfChest(other);
    if (!racer || !raceManager)
        return;
    // Exactly 3.0 s is still too early; 3.01 s counts.
    if (!(raceManager->raceTime > MIN_RACE_TIME))
        return;
    if (racer == raceManager->player && !isActive)
        return;
    if (std::find(finished_.begin(), finished_.end(), racer) != finished_.end())
        return;
    finished_.push_back(racer);
    raceManager->addFinisher(racer);
    finishers += 1;
}

}  // namespace game
