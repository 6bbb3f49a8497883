#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/race/race_event.h"

namespace game {

/// Lays out and runs a race. This first version holds the race's identity and status, which
/// start-up and the screen flow read; the race itself is built on top of it.
class RaceManager : public engine::Component {
public:
    static constexpr int RACE_EVENT_60M = game::RACE_EVENT_60M;
    static constexpr int RACE_EVENT_100M = game::RACE_EVENT_100M;
    static constexpr int RACE_EVENT_200M = game::RACE_EVENT_200M;
    static constexpr int RACE_EVENT_400M = game::RACE_EVENT_400M;

    static constexpr int VIEW_MODE_LIVE = 0;
    static constexpr int VIEW_MODE_REPLAY = 1;

    /// Race status, compared by order.
    static constexpr int STATUS_MARKS = 1;
    static constexpr int STATUS_SET = 2;
    static constexpr int STATUS_GO = 3;
    static constexpr int STATUS_FINISHED = 4;
    static constexpr int STATUS_INACTIVE = 5;

    /// Called once at start-up: no race is on.
    void init() { raceStatus = STATUS_INACTIVE; }

    int raceStatus = 0;
    int raceEvent = RACE_EVENT_100M;
    int viewMode = VIEW_MODE_LIVE;
    /// The user's new best time of the race just finished (seconds).
    float userPB_time = 0.0f;
    /// The field racer the camera watches: the player's racer in a live race.
    engine::Ref<engine::GameObject> player;
    /// Parents of the back-end racers (inactive, kept between races) and of the field racers.
    engine::Ref<engine::GameObject> RacersBackEndParent;
    engine::Ref<engine::GameObject> RacersFieldParent;
};

}  // namespace game
