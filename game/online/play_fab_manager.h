#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

/// The adapter to the online leaderboard service. Requests are fire-and-forget: an operation
/// starts a request and the answer later sets a success or a failure flag, which the game's
/// routines poll once per frame. This first version knows no service yet, so a sign-in ends
/// at once in its failure flag and the game keeps its scores locally.
class PlayFabManager : public engine::Component {
public:
    /// Starts a sign-in; with no service to reach it fails at once.
    void login() {
        loggedIn = false;
        loginError = true;
    }

    bool loggedIn = false;
    bool loginError = false;
    /// The signed-in user's display name; empty before a sign-in. Every new racer ID carries it.
    std::string thisUserDisplayName;
};

}  // namespace game
