#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class RaceManager;

/// The split time at one intermediate distance: 60m in the 100m, 100m in the 200m, 200m in
/// the 400m (none in the 60m). Shows the player's split and how far behind the leader's it is.
class SplitsController : public engine::Component {
  public:
    /// At race set-up: only the event's split-line group active, the display hidden.
    void init(int raceEvent, engine::Ref<engine::GameObject> player);
    /// A racer crossed a split line (the first one across sets the leader's split). Named so
    /// because `register` is a reserved word.
    void registerRacer(engine::Ref<engine::GameObject> racer);
    /// Shows the player's split, with the gap to the leader in light red when behind.
    void showSplit();

    engine::Ref<RaceManager> rm;
    /// The split-line groups of the 100m (at 60m), the 200m (at 100m), the 400m (at 200m).
    engine::Ref<engine::GameObject> splitLines_100m, splitLines_200m, splitLines_400m;
    engine::Ref<engine::GameObject> splitUI;
    engine::Ref<engine::Text> splitText;
    /// The split's distance: "60m", "100m" or "200m".
    std::string splitName;
    /// Someone has crossed the split line in this race.
    bool first = false;
    /// Split times (seconds) of the first racer across and of the player; their difference.
    float leaderSplit = 0.0f;
    float playerSplit = 0.0f;
    float differential = 0.0f;
};

}  // namespace game
