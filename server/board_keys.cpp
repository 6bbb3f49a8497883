/*
 * Maps board ids to the player-data keys stored beside them, so that board 2 gives
 * "RacerName_200m", "Date_200m" and "ReactionTime_200m".
 */
#include "server/board_keys.h"

namespace board {

std::string BoardKeys::eventName(int board) {
    switch (board) {
        case 0:
            return "60m";
        case 1:
            return "100m";
        case 2:
            return "200m";
        case 3:
            return "400m";
        default:
            return "";
    }
}

BoardView BoardKeys::view(int board) {
    if (isRaceEvent(board)) {
        const std::string e = eventName(board);
        return {board, "RacerName_" + e, "Date_" + e, reactionTimeKey(board)};
    }
    if (board == USER_TOTAL_SCORE) {
        // This board has a date only: the racer and reaction keys stay empty.
        return {board, "", "Date_UserTotalScore", ""};
    }
    if (board == BEST_RACER_SCORE) {
        return {board, "RacerName_Total Score (Best Racer)", "Date_Total Score (Best Racer)", ""};
    }
    return {board, "", "", ""};
}

std::string BoardKeys::racerDataKey(int board) {
    // Outside ids 0 to 3 this is the bare prefix, so check isRaceEvent() first.
    return "RacerData_" + eventName(board);
}

std::string BoardKeys::reactionTimeKey(int board) {
    return "ReactionTime_" + eventName(board);
}

}  // namespace board
