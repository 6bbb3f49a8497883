/*
 * Keeps the chosen race event and the bot count in step with what the setup screen shows. An event
 * change passes through one path: check the id, store it here and in GlobalController, refresh
 * both lists, move the pointer, then optionally the camera. Unset references are skipped, so a
 * partly wired screen still takes the event.
 */
#include "game/ui/setup_manager.h"

#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/text/number_text.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/racer/racer_id_list.h"
#include "game/shell/global_controller.h"
#include "game/ui/selection_list_script.h"

namespace game {

void SetupManager::init(bool /*setCamera*/) {
    // From a botCount of 0 this gives 7, just within the limit. A second call would ask for 14,
    // which is refused, and leave 7.
    incrementBotCount(MAX_BOTS);
    setSelectedRaceEvent(RACE_EVENT_100M, false);
}

void SetupManager::setSelectedRaceEvent(int raceEvent) {
    setSelectedRaceEvent(raceEvent, true);
}

void SetupManager::setSelectedRaceEvent(int raceEvent, bool setCamera) {
    // Checked before anything is written, so a bad id cannot leave the two copies of the event
    // different.
    if (!isRaceEvent(raceEvent)) {
        if (services().log)
            services().log->warn("no race event {}: the event stays", raceEvent);
        return;
    }
    selectedRaceEvent = raceEvent;
    if (gc)
        gc->selectedRaceEvent = raceEvent;
    toggleSelectionLists(raceEvent);
    movePointer(raceEvent);
    if (setCamera && gc && gc->cameraController)
        gc->cameraController->setCameraFocusOnStart();
}

// The lists are treated differently because ghosts without a time in the event are left out: the
// set of ghost buttons depends on the event and has to be rebuilt, while the player list keeps its
// buttons and selection and only changes the times shown.
void SetupManager::toggleSelectionLists(int raceEvent) {
    if (auto players = playerList())
        players->setForEvent(raceEvent);
    if (auto ghosts = ghostList()) {
        ghosts->init(raceEvent, RacerIdList::SAVED_RACER_MEMORY, MAX_BOTS, 0, false, false);
    }
}

engine::Ref<engine::GameObject> SetupManager::pointerMarker(int raceEvent) const {
    switch (raceEvent) {
        case RACE_EVENT_60M:
            return pointerPos_60m;
        case RACE_EVENT_100M:
            return pointerPos_100m;
        case RACE_EVENT_200M:
            return pointerPos_200m;
        case RACE_EVENT_400M:
            return pointerPos_400m;
        default:
            return {};
    }
}

void SetupManager::movePointer(int raceEvent) {
    const auto marker = pointerMarker(raceEvent);
    if (!marker || !pointer)
        return;
    pointer->transform().setPosition(marker->transform().position());
}

void SetupManager::incrementBotCount(int n) {
    const int count = botCount + n;
    // Refuses a step outside the range instead of clamping it: at 6 with a limit of 7, adding 2
    // leaves 6.
    if (count < 0 || count > botCount_max)
        return;
    botCount = count;
    if (botCountText)
        botCountText->text = engine::formatInt(botCount);
}

// May still be null, when neither this object nor GlobalController has a list, so callers test the
// result.
engine::Ref<SelectionListScript> SetupManager::playerList() const {
    if (playerSelectButtonList || !gc)
        return playerSelectButtonList;
    return gc->playerSelectButtonList;
}

engine::Ref<SelectionListScript> SetupManager::ghostList() const {
    if (ghostSelectButtonList || !gc)
        return ghostSelectButtonList;
    return gc->ghostSelectButtonList;
}

}  // namespace game
