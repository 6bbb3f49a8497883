/*
 * Turns split-line crossings into the text the player sees. init readies the display for one
 * event; registerRacer then converts each crossing to seconds, and the first crossing fixes the
 * time against which the player's gap is measured.
 */
#include "game/race/splits_controller.h"

#include "engine/text/number_text.h"
#include "engine/ui/text.h"
#include "game/race/race_event.h"
#include "game/race/race_manager.h"

namespace game {

namespace {
void setActive(const engine::Ref<engine::GameObject>& o, bool active) {
    if (o)
        o->setActive(active);
}
}  // namespace

void SplitsController::init(int raceEvent, engine::Ref<engine::GameObject> /*player*/) {
    first = false;
    setActive(splitUI, false);
    setActive(splitLines_100m, raceEvent == RACE_EVENT_100M);
    setActive(splitLines_200m, raceEvent == RACE_EVENT_200M);
    setActive(splitLines_400m, raceEvent == RACE_EVENT_400M);
    if (raceEvent == RACE_EVENT_100M)
        splitName = "60m";
    if (raceEvent == RACE_EVENT_200M)
        splitName = "100m";
    if (raceEvent == RACE_EVENT_400M)
        splitName = "200m";
}

void SplitsController::registerRacer(engine::Ref<engine::GameObject> racer) {
    if (!rm || !racer)
        return;
    // A race tick counts as a hundredth of a second: raceTick 650 gives 6.5.
    const float s = static_cast<float>(rm->raceTick) / 100.0f;
    if (!first) {
        first = true;
        leaderSplit = s;
    }
    // The leader's time is set above first, so a player who leads gets a differential of 0 and
    // showSplit leaves the gap out.
    if (racer == rm->player) {
        playerSplit = s;
        differential = s - leaderSplit;
        showSplit();
    }
}

void SplitsController::showSplit() {
    setActive(splitUI, true);
    std::string text = splitName + ": " + engine::fixed(playerSplit, 2) + "s";
    if (differential > 0.0f)
        text += " (<color=#ffa8a8>+" + engine::fixed(differential, 2) + "</color>)";
    if (splitText)
        splitText->text = text;
}

}  // namespace game
