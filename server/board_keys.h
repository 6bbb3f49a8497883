#pragma once

#include <string>

#include "server/leaderboard_store.h"

namespace board {

/// The leaderboard ids and the player-data keys the game's adapter reads with them. Ids 0 to
/// 3 are the race events (times encoded as -10000 x seconds), 4 the user's total score and 5
/// the best racer's total score (points); higher ids up to MAX_BOARD are score boards nothing
/// writes yet.
class BoardKeys {
  public:
    static constexpr int RACE_EVENT_COUNT = 4;
    static constexpr int USER_TOTAL_SCORE = 4;
    static constexpr int BEST_RACER_SCORE = 5;
    static constexpr int MAX_BOARD = 63;

    /// "60m", "100m", "200m", "400m" for ids 0 to 3; empty for every other id.
    static std::string eventName(int board);
    static bool isRaceEvent(int board) { return board >= 0 && board < RACE_EVENT_COUNT; }
    static bool exists(int board) { return board >= 0 && board <= MAX_BOARD; }
    /// The keys of the racer name and date shown beside a board's entries.
    static BoardView view(int board);
    /// "RacerData_" + event name: the racer a time entry was run with.
    static std::string racerDataKey(int board);
    /// "ReactionTime_" + event name: the reaction of that run, in seconds ("" when it never
    /// pressed); written with the time, so it always belongs to the entry.
    static std::string reactionTimeKey(int board);
};

}  // namespace board
