#pragma once

#include "engine/core/component.h"

namespace engine {
class Collider;
}  // namespace engine

namespace game {

class SplitsController;

/// On each split-line trigger: a racer's chest crossing it registers the racer's split.
class SplitsLineController : public engine::Component {
  public:
    void onTriggerEnter(engine::Collider& other) override;

    engine::Ref<SplitsController> sc;
};

}  // namespace game
