#pragma once

#include "engine/core/ref.h"

namespace game {

struct Stadium;
class RaceManager;
class FinishLineController;
class CheckpointController;
class SplitsController;

/// The components put on the stadium's track triggers.
struct RaceTriggers {
    engine::Ref<FinishLineController> finishLine;
    engine::Ref<CheckpointController> checkpoint;
    engine::Ref<SplitsController> splits;
};

/// Puts the finish-line, checkpoint and split-line components on the stadium's trigger objects
/// (the splits controller on the race manager's object) and wires them to `raceManager` both
/// ways, the race manager's `finishLine` included. The split display, the celebration
/// particles, the finish placeholder and the result sheet are left to the caller.
RaceTriggers wireRaceTriggers(const Stadium& stadium, engine::Ref<RaceManager> raceManager);

}  // namespace game
