// Splits, reaction, strides and top speed of recorded runs whose answers are known.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/race/race_event.h"
#include "game/race/run_analysis.h"

namespace game {
namespace {

/// A recorded run: `speed` units/s for `ticks` ticks, then the next phase.
struct Phase {
    float speed;
    int ticks;
};

struct RunCase {
    std::string name;
    int event;
    std::vector<Phase> phases;
    /// Ticks at which a leg control goes down (held for 10 ticks); right and left alternate.
    std::vector<int> presses;
    float finishTime;
    std::vector<float> splits;
    std::optional<float> reaction;
    bool falseStart;
    float topSpeed;
    float topSpeedMetres;
};

RunAnalysis analyse(const RunCase& c) {
    std::vector<float> speed;
    for (const Phase& p : c.phases)
        speed.insert(speed.end(), static_cast<std::size_t>(p.ticks), p.speed);
    std::vector<int> right(speed.size(), 0);
    std::vector<int> left(speed.size(), 0);
    for (std::size_t k = 0; k < c.presses.size(); ++k) {
        std::vector<int>& leg = k % 2 == 0 ? right : left;
        for (int t = c.presses[k]; t < c.presses[k] + 10 && t < static_cast<int>(leg.size()); ++t)
            leg[static_cast<std::size_t>(t)] = 1;
    }
    return RunAnalysis(c.event, speed, right, left, static_cast<int>(speed.size()), c.finishTime);
}

TEST(RunAnalysisTest, RecordedRunsWithKnownAnswers) {
    const RunCase cases[] = {
        // 20 units/s is 10 m/s: a split every second, the last one the race's own time.
        {"even 100m",
         RACE_EVENT_100M,
         {{20.0f, 1000}},
         {18, 40, 62},
         10.004f,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10.004f},
         0.18f,
         false,
         20.0f,
         0.1f},
        // 5 m/s over the first 10 m (2 s), then 20 m/s: a split every half second after.
        {"two speeds 60m",
         RACE_EVENT_60M,
         {{10.0f, 200}, {40.0f, 250}},
         {25, 50},
         4.5f,
         {2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f},
         0.25f,
         false,
         40.0f,
         10.2f},
        // Held through the set phase: pressed at entry 0, the gun's tick.
        {"false start",
         RACE_EVENT_60M,
         {{20.0f, 600}},
         {0, 30},
         6.0f,
         {1, 2, 3, 4, 5, 6},
         0.0f,
         true,
         20.0f,
         0.1f},
        {"pressed at the first tick",
         RACE_EVENT_60M,
         {{20.0f, 600}},
         {1},
         6.0f,
         {1, 2, 3, 4, 5, 6},
         0.01f,
         true,
         20.0f,
         0.1f},
        {"never pressed, never finished",
         RACE_EVENT_100M,
         {{0.0f, 300}},
         {},
         -1.0f,
         {},
         std::nullopt,
         false,
         0.0f,
         0.0f},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunAnalysis run = analyse(c);
        ASSERT_EQ(run.splits().size(), c.splits.size());
        for (std::size_t k = 0; k < c.splits.size(); ++k)
            EXPECT_NEAR(run.splits()[k], c.splits[k], 0.0015f) << "split " << k;
        ASSERT_EQ(run.reactionTime().has_value(), c.reaction.has_value());
        if (c.reaction) {
            EXPECT_NEAR(*run.reactionTime(), *c.reaction, 1e-6f);
        }
        EXPECT_EQ(run.falseStart(), c.falseStart);
        EXPECT_EQ(run.strides(), static_cast<int>(c.presses.size()));
        EXPECT_FLOAT_EQ(run.topSpeed(), c.topSpeed);
        EXPECT_NEAR(run.topSpeedMetres(), c.topSpeedMetres, 1e-3f);
    }
}

TEST(RunAnalysisTest, CadenceCountsStridesOverTheRunningTimeAndAHeldLegIsOneStride) {
    // Right down at 20 and held to the end, left pressed four times: five strides over 9.8 s.
    std::vector<float> speed(1000, 20.0f);
    std::vector<int> right(1000, 0), left(1000, 0);
    for (int t = 20; t < 1000; ++t)
        right[static_cast<std::size_t>(t)] = 1;
    for (int start : {100, 300, 500, 700})
        for (int t = start; t < start + 5; ++t)
            left[static_cast<std::size_t>(t)] = 1;
    const RunAnalysis run(RACE_EVENT_100M, speed, right, left, 1000, 10.0f);
    EXPECT_EQ(run.strides(), 5);
    EXPECT_NEAR(run.cadence(), 5.0f / 9.8f, 1e-5f);
}

TEST(RunAnalysisTest, TheDistanceEndsAtTheEventsWhateverTheRecordedSpeedAddsUpTo) {
    // The bends' sideways steps are not in the speed: 96 m of recorded speed for a 100m.
    const std::vector<float> speed(960, 20.0f);
    const std::vector<int> none(960, 0);
    const RunAnalysis run(RACE_EVENT_100M, speed, none, none, 960, 9.6f);
    EXPECT_FLOAT_EQ(run.metres().back(), 100.0f);
    EXPECT_EQ(run.splits().size(), 10u);
    EXPECT_NEAR(run.splits()[4], 4.8f, 0.0015f);
    EXPECT_FLOAT_EQ(run.speedAtMetres(50.0f), 20.0f);
}

TEST(RunAnalysisTest, EnergyIsReadAtTheDistanceRunAndAbsentWhenNotRecorded) {
    const std::vector<float> speed(1000, 20.0f);
    const std::vector<int> none(1000, 0);
    RunAnalysis run(RACE_EVENT_100M, speed, none, none, 1000, 10.0f);
    EXPECT_TRUE(run.energy().empty());
    EXPECT_FLOAT_EQ(run.energyAtMetres(50.0f), 0.0f);
    std::vector<float> energy(1000);
    for (std::size_t t = 0; t < energy.size(); ++t)
        energy[t] = 100.0f - 0.05f * static_cast<float>(t);
    run.setEnergy(energy);
    // 50 m is the end of tick 499 at 10 m/s.
    EXPECT_NEAR(run.energyAtMetres(50.0f), 100.0f - 0.05f * 499.0f, 1e-3f);
    EXPECT_FLOAT_EQ(run.energyAtMetres(100.0f), energy.back());
}

}  // namespace
}  // namespace game
