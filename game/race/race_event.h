#pragma once

#include <string_view>

namespace game {

/// Race event ids; also the index of every four-element per-event array.
/// RaceManager carries them as its own constants too (RaceManager::RACE_EVENT_100M).
inline constexpr int RACE_EVENT_60M = 0;
inline constexpr int RACE_EVENT_100M = 1;
inline constexpr int RACE_EVENT_200M = 2;
inline constexpr int RACE_EVENT_400M = 3;
inline constexpr int RACE_EVENT_COUNT = 4;

/// True for the four event ids 0..3.
constexpr bool isRaceEvent(int raceEvent) {
    return raceEvent >= RACE_EVENT_60M && raceEvent <= RACE_EVENT_400M;
}

/// Display name and store-key suffix of an event: "60m", "100m", "200m", "400m"; "" otherwise.
constexpr std::string_view eventName(int raceEvent) {
    constexpr std::string_view names[RACE_EVENT_COUNT] = {"60m", "100m", "200m", "400m"};
    return isRaceEvent(raceEvent) ? names[raceEvent] : std::string_view{};
}

}  // namespace game
