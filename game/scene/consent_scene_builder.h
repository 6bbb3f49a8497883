#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/scene/ui_builder.h"

namespace game {

class ComplianceService;
class ConsentController;

/// The first scene: its own canvas with the agreement window ("Agree Button", "Decline
/// Button") and the health notice, and the ConsentController that runs them.
class ConsentSceneBuilder {
  public:
    struct Built {
        engine::Ref<ConsentController> controller;
        /// The scene's root objects, taken down once the game scene starts.
        std::vector<engine::Ref<engine::GameObject>> roots;
    };

    ConsentSceneBuilder(engine::Scene& scene, glm::vec2 windowSize);

    Built build(std::shared_ptr<ComplianceService> service);

  private:
    void buildAgreement(const engine::Ref<engine::GameObject>& canvas, ConsentController& c);
    void buildHealthNotice(const engine::Ref<engine::GameObject>& canvas, ConsentController& c);

    engine::Scene& scene_;
    glm::vec2 windowSize_;
    UiBuilder ui_;
};

}  // namespace game
