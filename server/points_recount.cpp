/*
 * Rebuilds an upload's two point totals: it fills one time per race event for the user and for the
 * racer, merges in the upload's own time, then scores both arrays.
 */
#include "server/points_recount.h"

#include <algorithm>
#include <array>

#include "game/race/score_calculator.h"
#include "server/board_keys.h"

namespace board {
namespace {

/// No time, as the score calculator takes it.
constexpr float NO_TIME = -1.0f;

// Boards hold times negated, in 1/10000 s, so a faster run ranks higher: -123456 gives 12.3456 s.
float secondsOf(std::int64_t encodedTime) {
    return static_cast<float>(static_cast<double>(-encodedTime) / 10000.0);
}

}  // namespace

void PointsRecount::apply(const std::vector<RaceBest>& bests, CheckedUpload& upload) {
    std::array<float, BoardKeys::RACE_EVENT_COUNT> user{};
    std::array<float, BoardKeys::RACE_EVENT_COUNT> racer{};
    user.fill(NO_TIME);
    racer.fill(NO_TIME);
    for (const RaceBest& best : bests) {
        const auto at = static_cast<std::size_t>(best.board);
        user[at] = secondsOf(best.score);
        racer[at] = best.racerName == upload.racerName ? user[at] : NO_TIME;
    }
    const auto here = static_cast<std::size_t>(upload.raceEvent);
    // NO_TIME is negative, so a plain minimum would keep it over the upload's real time.
    const auto faster = [&](float kept) {
        return kept == NO_TIME ? upload.time : std::min(kept, upload.time);
    };
    user[here] = faster(user[here]);
    racer[here] = faster(racer[here]);
    const auto orNone = [](int points) { return points > 0 ? points : -1; };
    upload.userTotalScore = orNone(game::ScoreCalculator::calculateScore(user));
    upload.racerScore = orNone(game::ScoreCalculator::calculateScore(racer));
}

}  // namespace board
