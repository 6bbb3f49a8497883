/*
 * Adds components to the stadium's trigger objects and links them with the race manager. The
 * finish line comes first because the checkpoint keeps a reference to it, and the split lines come
 * after the splits controller they point to. A missing object leaves its reference in the result
 * empty.
 */
#include "game/race/race_triggers.h"

#include "game/race/checkpoint_controller.h"
#include "game/race/finish_line_controller.h"
#include "game/race/race_manager.h"
#include "game/race/splits_controller.h"
#include "game/race/splits_line_controller.h"
#include "game/scene/stadium_builder.h"

namespace game {

RaceTriggers wireRaceTriggers(const Stadium& stadium, engine::Ref<RaceManager> raceManager) {
    RaceTriggers t;
    if (stadium.finishLine) {
        t.finishLine = stadium.finishLine->addComponent<FinishLineController>();
        t.finishLine->raceManager = raceManager;
    }
    if (stadium.checkpoint) {
        t.checkpoint = stadium.checkpoint->addComponent<CheckpointController>();
        t.checkpoint->flc = t.finishLine;
    }
    if (raceManager) {
        t.splits = raceManager->object().addComponent<SplitsController>();
        t.splits->rm = raceManager;
        t.splits->splitLines_100m = stadium.splitLines_100m;
        t.splits->splitLines_200m = stadium.splitLines_200m;
        t.splits->splitLines_400m = stadium.splitLines_400m;
        for (const auto& group :
             {stadium.splitLines_100m, stadium.splitLines_200m, stadium.splitLines_400m}) {
            if (!group)
                continue;
            for (const auto& line : group->children())
                line->addComponent<SplitsLineController>()->sc = t.splits;
        }
        // Written even when empty, so links from an earlier wiring are replaced; setupRace tests
        // these three controllers before using them.
        raceManager->finishLineController = t.finishLine;
        raceManager->checkpointController = t.checkpoint;
        raceManager->splitsController = t.splits;
        raceManager->finishLine = stadium.finishLine;
    }
    return t;
}

}  // namespace game
