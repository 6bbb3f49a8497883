/*
 * Drives a bot's input logic by hand and checks the key states it writes for the racer and the
 * stats it gives it. The fixture replaces the race clock with a plain number, so a test decides
 * what time the bot sees at each tick. initPhases comes first, as it sets the reaction time that
 * runAI then waits for.
 */
#include <gtest/gtest.h>

#include "game/locomotion/bot_ai.h"
#include "tests/game/locomotion/runner_fixture.h"

namespace game::test {
namespace {

class BotTest : public ::testing::Test, public RunnerWorld {
  protected:
    Bot_AI* bot = nullptr;
    float clock = 0.0f;

    BotTest() {
        att->setPaths(100);
        bot = racer->getComponent<Bot_AI>().get();
        bot->raceManager = raceManager;
        bot->raceClock = [this] { return clock; };
    }
};

TEST_F(BotTest, ReactionTimeFollowsTheDifficulty) {
    struct Case {
        float difficulty, earliest, latest;
    };
    const Case cases[] = {{1.0f, 0.01f, 0.11f}, {0.65f, 0.033f, 0.693f}};
    for (const Case& c : cases) {
        // The reaction time may differ from call to call, so the range is checked over 50 setups.
        for (int i = 0; i < 50; ++i) {
            bot->initPhases(c.difficulty);
            EXPECT_GE(bot->reactionTime, c.earliest * 0.999f);
            EXPECT_LE(bot->reactionTime, c.latest * 1.001f);
        }
    }
}

TEST_F(BotTest, TheLeadLegPressesFirstAfterTheReaction) {
    for (int lead : {0, 1}) {
        att->leadLeg = lead;
        bot->initPhases(1.0f);
        bot->reactionTime = 0.05f;
        // The 7 is neither pressed (1) nor released (0), so finding it at tick 3, when the clock
        // reads 0.03 s of the 0.05 s reaction, shows that nothing was written yet.
        std::fill(att->rightInputPath->begin(), att->rightInputPath->end(), 7);
        for (int tick = 0; tick < 10; ++tick) {
            clock = 0.01f * static_cast<float>(tick);
            bot->runAI(tick);
        }
        // Not reacted yet: nothing written; then the lead leg is held, the other not.
        EXPECT_EQ((*att->rightInputPath)[3], 7);
        auto& leadPath = lead == 1 ? *att->rightInputPath : *att->leftInputPath;
        auto& otherPath = lead == 1 ? *att->leftInputPath : *att->rightInputPath;
        EXPECT_EQ(leadPath[9], 1);
        EXPECT_EQ(otherPath[9], 0);
        // Standing still the timers run at half rate.
        EXPECT_EQ(bot->tickRate, 50.0f);
    }
}

TEST_F(BotTest, InitFitsTheStatsToTheDifficultyAndEvent) {
    bot->init(0.9f);
    EXPECT_NEAR(att->POWER, 2.8875f * 0.81f * 1.1f, 1e-4f);  // 100m
    EXPECT_FLOAT_EQ(att->CRUISE, 0.55f);
    EXPECT_FLOAT_EQ(att->KNEE_DOMINANCE, 0.9f);
    EXPECT_FLOAT_EQ(bot->pace, 0.95f);
    // The phases alone leave the racer as it is.
    att->setStats(PlayerAttributes::DEFAULT);
    bot->initPhases(0.9f);
    EXPECT_FLOAT_EQ(att->POWER, 2.8875f);
}

}  // namespace
}  // namespace game::test
