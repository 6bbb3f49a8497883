#pragma once

#include <memory>

#include "engine/core/component.h"

namespace game {

class ComplianceService;

/// At the game scene's start, switches off the compliance service's anti-addiction overlays.
class GameSceneHooks final : public engine::Cloneable<GameSceneHooks> {
  public:
    std::shared_ptr<ComplianceService> service;

    void start() override;
};

}  // namespace game
