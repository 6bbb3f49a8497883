// Fields of bots at full difficulty: how close together they finish the lap.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "game/sim/race_sim.h"

namespace game {
namespace {

TEST(BotField, AtFullDifficultyMostOfALapFieldFinishesWithinThreePercentOfTheTarget) {
    constexpr float TARGET = 44.0f;
    RaceSimOptions options;
    options.raceEvent = RACE_EVENT_400M;
    options.bots = 7;
    options.difficulty = 1.0f;
    options.policy = PlayerPolicy::None;
    // Seeds whose draws spread the field widest before the bots paced themselves.
    options.seed = 201;
    RaceSim sim(options);
    std::vector<float> times;
    for (const RaceSimRace& race : sim.runMany(5)) {
        for (const RaceSimRacer& r : race.racers) {
            if (r.role == "bot")
                times.push_back(r.finishTime.value_or(1e9f));
        }
    }
    ASSERT_EQ(times.size(), 35u);
    const auto within = std::count_if(times.begin(), times.end(), [&](float t) {
        return t >= 0.97f * TARGET && t <= 1.03f * TARGET;
    });
    std::sort(times.begin(), times.end());
    EXPECT_GE(within, 28) << "slowest " << times.back() << " s, fastest " << times.front() << " s";
    EXPECT_NEAR(times[times.size() / 2], TARGET, 0.01f * TARGET) << "the median moved";
}

}  // namespace
}  // namespace game
