/*
 * Runs whole simulated races and checks their outcome rather than single steps. Options choose the
 * event, the player's way of pressing keys, the seed and the number of bots, and run returns one
 * outcome for each racer. The limits are loose bands around plausible results, except in the
 * repeat test, which demands exact equality.
 */
#include <gtest/gtest.h>

#include "game/locomotion/runner_sim.h"
#include "game/race/race_event.h"

namespace game::test {
namespace {

RunnerSimOptions hundredMetres(PlayerPolicy policy, std::uint32_t seed) {
    RunnerSimOptions o;
    o.raceEvent = RACE_EVENT_100M;
    o.policy = policy;
    o.seed = seed;
    return o;
}

TEST(RunnerSimTest, ARhythmCoversTheHundredInTenToFifteenSeconds) {
    RunnerSim sim(hundredMetres(PlayerPolicy::Rhythm, 1));
    const SimRaceResult race = sim.run();
    ASSERT_EQ(race.racers.size(), 1u);
    const RunnerOutcome& player = race.racers[0];
    ASSERT_TRUE(player.finishTime.has_value());
    EXPECT_GE(*player.finishTime, 10.0f);
    EXPECT_LE(*player.finishTime, 15.0f);
    // Strides alternate feet, each a touchdown that costs energy.
    EXPECT_GT(player.touchdowns, 30);
    EXPECT_GE(player.alternations, player.touchdowns * 9 / 10);
    // Each touchdown costs at least 0.1 energy, so after 40 of them the lowest level must be under
    // 96.01; the 0.01 allows for rounding.
    EXPECT_LT(player.minEnergy, 100.0f - 0.1f * static_cast<float>(player.touchdowns) + 0.01f);
    EXPECT_GT(player.topSpeed, 18.0f);
}

TEST(RunnerSimTest, NeverPressingNeverStartsAndHoldingBothIsFarSlower) {
    RunnerSim idle(hundredMetres(PlayerPolicy::None, 1));
    const SimRaceResult still = idle.run();
    EXPECT_FALSE(still.racers[0].finishTime.has_value());
    EXPECT_EQ(still.racers[0].topSpeed, 0.0f);

    RunnerSim both(hundredMetres(PlayerPolicy::Both, 1));
    const SimRaceResult held = both.run();
    RunnerSim rhythm(hundredMetres(PlayerPolicy::Rhythm, 1));
    const SimRaceResult good = rhythm.run();
    // Not finishing at all counts as slower too, so a missing time becomes a huge one.
    const float slow = held.racers[0].finishTime.value_or(1e9f);
    EXPECT_GT(slow, 1.5f * good.racers[0].finishTime.value());
}

TEST(RunnerSimTest, TheSameSeedRunsTheSameRace) {
    RunnerSimOptions o = hundredMetres(PlayerPolicy::Rhythm, 7);
    o.raceEvent = RACE_EVENT_60M;
    o.bots = 2;
    // Each race gets a simulator of its own, so only the options are common to both.
    const SimRaceResult first = RunnerSim(o).run();
    const SimRaceResult second = RunnerSim(o).run();
    ASSERT_EQ(first.racers.size(), 3u);
    for (std::size_t i = 0; i < first.racers.size(); ++i) {
        EXPECT_EQ(first.racers[i].lane, second.racers[i].lane);
        // Ticks and floats are compared without tolerance, since any drift means that something
        // other than the seed affects the race.
        EXPECT_EQ(first.racers[i].finishTick, second.racers[i].finishTick);
        EXPECT_EQ(first.racers[i].finishTime, second.racers[i].finishTime);
        EXPECT_EQ(first.racers[i].topSpeed, second.racers[i].topSpeed);
    }
}

}  // namespace
}  // namespace game::test
