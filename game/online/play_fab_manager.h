#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

/// The adapter to the online leaderboard service. Requests are fire-and-forget: an operation
/// starts a request and the answer later sets a success or a failure flag, which the game's
/// routines poll once per frame. This first version knows no service yet, so every request
/// ends at once in its failure flag and the game keeps its scores locally.
class PlayFabManager : public engine::Component {
  public:
    /// Starts a sign-in; with no service to reach it fails at once.
    void login() {
        loggedIn = false;
        loginError = true;
    }

    /// Starts reading the best entry of race event `raceEvent`; its player and score arrive in
    /// the `user` result fields with `userLeaderboardInfoRetrieved`. With no service to ask it
    /// ends at once in `leaderboardGetError`.
    void getWorldRecordInfo(int raceEvent) {
        selectedRaceEvent = raceEvent;
        userLeaderboardInfoRetrieved = false;
        leaderboardGetError = true;
    }

    bool loggedIn = false;
    bool loginError = false;
    /// Outcome of the last leaderboard read (also the failure flag of an entry read).
    bool leaderboardGetError = false;
    /// An entry read finished; its results follow.
    bool userLeaderboardInfoRetrieved = false;
    std::string userDisplayName;
    /// The entry's score as stored: minus the time in seconds times 10000 on an event's board.
    int userScore = 0;
    std::string userRacerName;
    /// The leaderboard id of the last request.
    int selectedRaceEvent = 0;
    /// The signed-in user's display name; empty before a sign-in. Every new racer ID carries it.
    std::string thisUserDisplayName;
};

}  // namespace game
