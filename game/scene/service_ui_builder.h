#pragma once

#include <functional>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/scene/ui_builder.h"

namespace game {

class ComplianceService;
class GlobalController;

/// The compliance service's controls in the game scene: the privacy policy, customer service,
/// more games and clear data buttons on the start screen, the window their pages open in, the
/// clear-data confirmation, the home-screen shortcut button on the setup screen, and the
/// anti-addiction step at the scene's start. Built after the rest of the game scene.
class ServiceUiBuilder {
  public:
    ServiceUiBuilder(engine::Scene& scene, engine::Ref<GlobalController> gc);

    /// Wires `service` to the new controls; `clearConfirmed` runs when the player confirms
    /// clearing the game's data.
    void build(const std::shared_ptr<ComplianceService>& service,
               std::function<void()> clearConfirmed);

  private:
    engine::Scene& scene_;
    UiBuilder ui_;
    engine::Ref<GlobalController> gc_;
};

}  // namespace game
