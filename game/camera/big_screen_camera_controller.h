#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class RaceManager;

/// The stadium big screen's camera: stands still and keeps turning towards the player's racer
/// while the race is being set up and run (race status up to STATUS_GO).
class BigScreenCameraController : public engine::Cloneable<BigScreenCameraController> {
  public:
    /// How briskly it turns: the share of the remaining turn done per second of frame time.
    static constexpr float tightness = 16.0f;

    engine::Ref<RaceManager> raceManager;

    /// Turns by tightness x frame time (clamped to [0, 1]) towards the look rotation from the
    /// camera to the player's racer; holds still without a race manager or a player.
    void lateUpdate() override;
};

}  // namespace game
