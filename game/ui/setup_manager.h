#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/race/race_event.h"

namespace engine {
class Text;
}

namespace game {

class GlobalController;
class SelectionListScript;

/// The setup screen: the chosen race event (mirrored into GlobalController), the pointer beside
/// the chosen event's button, and the number of bots. The racer choices live in the two
/// selection lists.
class SetupManager : public engine::Cloneable<SetupManager> {
  public:
    /// Bots when no ghost is selected: the field has eight lanes, one is the player's.
    static constexpr int MAX_BOTS = 7;

    /// The event shown; always the same as GlobalController's selectedRaceEvent.
    int selectedRaceEvent = RACE_EVENT_100M;
    engine::Ref<GlobalController> gc;
    /// The two lists; when unset, GlobalController's lists of the same names are used.
    engine::Ref<SelectionListScript> playerSelectButtonList;
    engine::Ref<SelectionListScript> ghostSelectButtonList;
    /// Markers beside the four event buttons, and the pointer moved onto the chosen one.
    engine::Ref<engine::GameObject> pointerPos_100m;
    engine::Ref<engine::GameObject> pointerPos_200m;
    engine::Ref<engine::GameObject> pointerPos_400m;
    engine::Ref<engine::GameObject> pointerPos_60m;
    engine::Ref<engine::GameObject> pointer;
    /// Shows botCount.
    engine::Ref<engine::Text> botCountText;
    /// Bots chosen, 0 to botCount_max.
    int botCount = 0;
    /// MAX_BOTS minus the selected ghosts; MAX_BOTS whenever a list is initialised.
    int botCount_max = MAX_BOTS;

    /// At scene start, before the lists are initialised: seven bots and the 100m, without
    /// moving the camera. The argument is not used.
    void init(bool setCamera);
    /// Bound to the four event buttons: setSelectedRaceEvent(raceEvent, true).
    void setSelectedRaceEvent(int raceEvent);
    /// Shows `raceEvent`: stores it here and in GlobalController, updates both lists, moves
    /// the pointer and, with setCamera, turns the camera to the event's start. An id that is
    /// not an event is logged and changes nothing.
    void setSelectedRaceEvent(int raceEvent, bool setCamera);
    /// The player list shows the event's times; the ghost list is rebuilt for the event.
    void toggleSelectionLists(int raceEvent);
    /// Puts the pointer on the marker of the event; an unknown event changes nothing.
    void movePointer(int raceEvent);
    /// Adds n bots (n may be negative) when the result stays within 0..botCount_max, and
    /// shows it; otherwise nothing changes.
    void incrementBotCount(int n);

    /// The wired list, else GlobalController's.
    engine::Ref<SelectionListScript> playerList() const;
    engine::Ref<SelectionListScript> ghostList() const;

  private:
    engine::Ref<engine::GameObject> pointerMarker(int raceEvent) const;
};

}  // namespace game
