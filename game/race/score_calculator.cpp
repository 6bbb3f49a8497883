#include "game/race/score_calculator.h"

#include <algorithm>
#include <limits>

#include "engine/text/rounding.h"
#include "game/racer/racer_store.h"

namespace game {

int ScoreCalculator::calculateScore(const std::array<float, 4>& times) {
    int sum = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i] == -1.0f) {
            continue;
        }
        const float zeroPoint = ZERO_POINT_TIMES[i];
        const float d = zeroPoint - std::clamp(times[i], 0.0f, zeroPoint);
        sum += engine::truncate(d * d * MULTIPLIERS[i]);
    }
    return sum;
}

int ScoreCalculator::calculateScore_user(const RacerStore& store) {
    std::array<float, 4> times{};
    for (int event = 0; event < 4; ++event) {
        const float best = store.getUserPB(event);
        // No best yet is stored as the largest float; an absent key would read as 0 and
        // score as the fastest time there is.
        const bool none = best == std::numeric_limits<float>::max() || !(best > 0.0f);
        times[static_cast<std::size_t>(event)] = none ? -1.0f : best;
    }
    return calculateScore(times);
}

}  // namespace game
