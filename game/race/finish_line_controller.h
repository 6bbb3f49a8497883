#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Collider;
class ParticleSystem;
}  // namespace engine

namespace game {

class RaceManager;

/// On the finish line's trigger: every racer's chest crossing it is a finisher, except in the
/// first 3 s of the race (the 400m starts on the line) and the player's before it has passed
/// the checkpoint.
class FinishLineController : public engine::Component {
  public:
    /// Crossings before this race time (seconds) are never finishes.
    static constexpr float MIN_RACE_TIME = 3.0f;

    /// The racer object of a collider tagged "Chest": its seventh ancestor; null for any other
    /// collider or a chest not that deep.
    static engine::Ref<engine::GameObject> racerOfChest(const engine::Collider& collider);

    /// At race set-up: the player has not passed the checkpoint, nobody has finished.
    void init();
    void onTriggerEnter(engine::Collider& other) override;

    engine::Ref<RaceManager> raceManager;
    /// Played when the user's best time is beaten.
    engine::Ref<engine::ParticleSystem> yayParticles;
    /// The player has passed the checkpoint; only then does the player's crossing count.
    bool isActive = false;
    /// Crossings counted in this race.
    int finishers = 0;

  private:
    /// Racers already placed in this race: a chest leaving the trigger and entering it again
    /// gets no second place.
    std::vector<engine::Ref<engine::GameObject>> finished_;
};

}  // namespace game
