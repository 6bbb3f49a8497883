#pragma once

#include <vector>

#include "server/leaderboard_store.h"
#include "server/upload_check.h"

namespace board {

/// The points boards' values of an upload, worked out by the game's own score calculator from
/// times the service has verified, never taken from the sender: the user's total from the
/// player's best time on each event's board (this upload's time included), the racer's from
/// the events whose best time on the boards this racer ran. Neither goes on a board at 0.
class PointsRecount {
  public:
    /// bests: the player's best on each race board before this upload.
    static void apply(const std::vector<RaceBest>& bests, CheckedUpload& upload);
};

}  // namespace board
