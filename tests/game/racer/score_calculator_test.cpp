/*
 * Checks the score worked out from four best times, first from a plain array and then from the
 * bests kept in a racer store. Points of the events are summed and a negative entry adds none:
 * 10.0 gives 1206 and 48.0 gives 981, so both together give 2187.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/race/score_calculator.h"
#include "tests/game/racer/racer_fixture.h"

namespace game::test {
namespace {

// Stands for "no best yet" in a stored entry; it has to add nothing, just as an absent key does.
constexpr float NONE = std::numeric_limits<float>::max();

TEST(ScoreCalculatorTest, ScoresOfBestTimes) {
    struct Case {
        std::array<float, 4> times;
        int score;
    };
    const Case cases[] = {
        {{-1, 10.0f, -1, -1}, 1206},       {{7.0f, -1, -1, 80.0f}, 939},
        {{-1, -1, -1, 48.0f}, 981},        {{-1, -1, -1, -1}, 0},
        {{10.7f, 17.0f, 40.0f, 79.0f}, 0},  // at or above the zero-point: nothing
        {{0.0f, -1, -1, -1}, 7854},         // 10.7² × 68.6
        {{-1, 10.0f, -1, 48.0f}, 2187},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreCalculator::calculateScore(c.times), c.score)
            << c.times[0] << " " << c.times[1] << " " << c.times[2] << " " << c.times[3];
    }
}

TEST(ScoreCalculatorTest, UserScoreCountsOnlyStoredBests) {
    RacerWorld w;
    EXPECT_EQ(ScoreCalculator::calculateScore_user(w.store), 0);  // absent keys: no times
    for (int event = 0; event < 4; ++event)
        w.store.saveUserPB(event, NONE);
    EXPECT_EQ(ScoreCalculator::calculateScore_user(w.store), 0);
    w.store.saveUserPB(1, 10.0f);
    w.store.saveUserPB(0, 7.0f);
    EXPECT_EQ(ScoreCalculator::calculateScore_user(w.store), 1206 + 939);
}

}  // namespace
}  // namespace game::test
