#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace game {

class GlobalController;
class LeaderboardManager;
class UiBuilder;

/// The leaderboard screen in code: the board buttons, mode, refresh, page and your-rank
/// buttons, the indicators, the loading icon, the row template (with its friend button), the
/// display name entry and the tooltip, wired to a LeaderboardManager. Also connects the game's
/// online work (GlobalController::connectOnline).
class LeaderboardScreenBuilder {
  public:
    /// Builds into `screen` (the "Leaderboard Screen" object); everything must outlive it.
    LeaderboardScreenBuilder(engine::Scene& scene, UiBuilder& ui, engine::Ref<GlobalController> gc,
                             engine::Ref<engine::GameObject> canvas);

    /// Builds the screen's controls under `screen`, its manager among them.
    void build(engine::Ref<engine::GameObject> screen);

  private:
    void buildDisplayNameEntry(engine::Ref<engine::GameObject> boardPanel,
                               engine::Ref<LeaderboardManager> lbm);

    engine::Scene& scene_;
    UiBuilder& ui_;
    engine::Ref<GlobalController> gc_;
    engine::Ref<engine::GameObject> canvas_;
};

}  // namespace game
