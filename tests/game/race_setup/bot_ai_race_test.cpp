#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "game/locomotion/bot_ai.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/scene/racer_factory.h"

namespace game {
namespace {

/// One bot from the racer template beside a race manager whose clock the test sets; the
/// runner's torso angle, speed and energy are set by hand between race ticks.
class BotInRaceTest : public ::testing::Test {
  protected:
    BotInRaceTest() {
        world.services.log = &log;
        world.services.input = &input;
        rm = world.scene.createObject("Race")->addComponent<RaceManager>();
        racer = factory.makeRacer();
        racer->setTag("Bot");
        att = racer->getComponent<PlayerAttributes>();
        anim = racer->getComponent<PlayerAnimationV2>();
        bot = racer->getComponent<Bot_AI>();
        att->setStats(PlayerAttributes::DEFAULT);
        // runAI writes the input paths at the index of its tick, so they must be longer than the
        // highest tick a test passes; 1000 leaves ample room.
        att->setPaths(1000);
        att->pathLength = 1000;
        anim->raceManager = rm;
        bot->raceManager = rm;
    }

    /// The race set-up's order: runner init, bot init, runner init again.
    void setUpBot(int event, float difficulty) {
        rm->raceEvent = event;
        anim->init(event);
        // The bot's init sets its upright angle relative to the one the runner's init has just
        // set, and it scales the stats. The runner must therefore init before it, and again after
        // it to take over the scaled stats.
        bot->init(difficulty);
        anim->init(event);
    }

    /// Race ticks from `from` to `to` (excluded) with the runner held at θ and speed s.
    void run(int from, int to, float theta, float s) {
        // The world is not stepped here, so nothing but runAI advances between ticks. Because the
        // end is excluded, run(1, 5) followed by run(5, 6) neither skips nor repeats a tick.
        for (int tick = from; tick < to; ++tick) {
            anim->torsoAngle = theta;
            anim->speedHoriz = s;
            bot->runAI(tick);
        }
    }

    engine::World world;
    engine::Log log;
    engine::Input input;
    // Built from world.scene, so it must be declared after world: members are initialised in the
    // order of their declaration.
    RacerFactory factory{world.scene};
    engine::Ref<RaceManager> rm;
    engine::Ref<engine::GameObject> racer;
    engine::Ref<PlayerAttributes> att;
    engine::Ref<PlayerAnimationV2> anim;
    engine::Ref<Bot_AI> bot;
};

TEST_F(BotInRaceTest, EventSettingsFitTheStatsAndThresholds) {
    struct Case {
        int event;
        float pace, uprightDrop, energyThreshold, cruise, power, knee, fitness;
    };
    const Case cases[] = {
        {RaceManager::RACE_EVENT_60M, 0.95f, 6.5f, 0.0f, 0.55f, 1.1f, 0.9f, 1.0f},
        {RaceManager::RACE_EVENT_100M, 0.95f, 6.5f, 0.0f, 0.55f, 1.1f, 0.9f, 1.0f},
        {RaceManager::RACE_EVENT_200M, 0.95f, 5.5f, 75.0f, 0.55f, 1.08f, 0.9f, 1.0f},
        // Over a lap the fitness is drawn towards the middle draw's (0.904): 1 becomes 0.932.
        {RaceManager::RACE_EVENT_400M, 0.8f, 5.5f, 75.0f, 0.8f, 1.06f, 0.95f, 0.932f},
    };
    for (const Case& c : cases) {
        att->setStats(PlayerAttributes::DEFAULT);
        const PlayerAttributes defaults = *att;
        rm->raceEvent = c.event;
        anim->init(c.event);
        const float U = anim->torsoAngle_upright;
        bot->init(0.9f);
        EXPECT_FLOAT_EQ(bot->pace, c.pace) << c.event;
        EXPECT_NEAR(bot->torsoAngle_upright, U - c.uprightDrop, 1e-3f) << c.event;
        EXPECT_FLOAT_EQ(bot->torsoAngle_back, bot->torsoAngle_upright);
        EXPECT_FLOAT_EQ(bot->energyThreshold, c.energyThreshold);
        EXPECT_FLOAT_EQ(att->CRUISE, c.cruise);
        EXPECT_NEAR(att->POWER, defaults.POWER * 0.81f * c.power, 1e-4f) << c.event;
        EXPECT_NEAR(att->KNEE_DOMINANCE, defaults.KNEE_DOMINANCE * c.knee, 1e-5f);
        EXPECT_NEAR(att->FITNESS, defaults.FITNESS * c.fitness, 1e-3f) << c.event;
        // The runner's second init takes the stats over and drops its own multipliers.
        anim->init(c.event);
        EXPECT_FLOAT_EQ(anim->powerMod, 1.0f);
        EXPECT_FLOAT_EQ(anim->quicknessMod, 1.0f);
        EXPECT_NEAR(anim->maxPower, att->POWER, 1e-6f);
    }
}

TEST_F(BotInRaceTest, ReactsOnTheRaceClockAndWritesNothingBefore) {
    setUpBot(RaceManager::RACE_EVENT_100M, 1.0f);
    // Set after setUpBot, so that init cannot replace it.
    bot->reactionTime = 0.05f;
    // 7 is a filler that differs from what runAI writes, so a tick it left alone can be
    // recognised.
    std::fill(att->rightInputPath->begin(), att->rightInputPath->end(), 7);
    std::fill(att->leftInputPath->begin(), att->leftInputPath->end(), 7);
    for (int tick = 0; tick < 10; ++tick) {
        // The reaction is timed on raceTime and not on the tick argument, so both are advanced
        // together at 100 ticks a second.
        rm->raceTime = 0.01f * static_cast<float>(tick);
        anim->speedHoriz = 0.0f;
        bot->runAI(tick);
    }
    // Race time 0.06 is the first past 0.05: that tick reacts and writes nothing yet.
    for (int tick = 0; tick <= 6; ++tick) {
        EXPECT_EQ((*att->rightInputPath)[static_cast<std::size_t>(tick)], 7) << tick;
        EXPECT_EQ((*att->leftInputPath)[static_cast<std::size_t>(tick)], 7) << tick;
    }
    EXPECT_NE((*att->rightInputPath)[7], 7);
    EXPECT_TRUE(bot->reaction);
}

TEST_F(BotInRaceTest, TimerRateFollowsTheSpeed) {
    setUpBot(RaceManager::RACE_EVENT_100M, 1.0f);
    // Set by hand to start past the reaction wait.
    bot->reaction = true;
    const float cap = 23.0f * 1.1f;  // modifierCapSpeed x 1.1 at difficulty 1
    struct Case {
        float speed;
        bool onCurve;
        float tickRate;
    };
    // Below a speed of 3 the rate is 50, and from 3 up to the cap of 23 * 1.1 = 25.3 it is 100.
    // Above the cap it climbs: about 27.96 gives 110 and 37.95 gives 120. On a bend 37.95 still
    // gives 100, and it takes about 41.9 to reach 110.
    const Case cases[] = {
        {0.0f, false, 50.0f},          {2.99f, false, 50.0f},
        {3.0f, false, 100.0f},         {cap, false, 100.0f},
        {cap * 1.105f, false, 110.0f}, {cap * 1.5f, false, 120.0f},
        {cap * 1.5f, true, 100.0f},    {cap * 1.5f * 1.105f, true, 110.0f},
    };
    for (const Case& c : cases) {
        anim->onCurve = c.onCurve;
        anim->speedHoriz = c.speed;
        anim->torsoAngle = 350.0f;
        bot->runAI(1);
        EXPECT_FLOAT_EQ(bot->tickRate, c.tickRate) << c.speed << (c.onCurve ? " on a bend" : "");
    }
}

TEST_F(BotInRaceTest, RisesIntoMaintenanceAndFreezesItsLean) {
    setUpBot(RaceManager::RACE_EVENT_100M, 1.0f);
    bot->reaction = true;
    const float upright = bot->torsoAngle_upright;
    // The press length of the drive phase, against which the later changes are measured.
    const float drivePress = bot->downTicks;

    run(1, 5, upright + 10.0f, 10.0f);
    EXPECT_FALSE(bot->topEndFlag) << "still leaning: the drive phase goes on";
    EXPECT_FLOAT_EQ(bot->downTicks, drivePress);

    // A torso angle below upright ends the drive phase within one tick and lengthens the press by
    // 115.
    run(5, 6, upright - 1.0f, 10.0f);
    EXPECT_TRUE(bot->topEndFlag);
    EXPECT_FLOAT_EQ(bot->downTicks, drivePress + 115.0f);

    // A check on a tenth tick that finds the torso forward trims the next press by 6.
    run(6, 11, upright + 1.0f, 10.0f);
    EXPECT_TRUE(bot->forward);
    // Tick 10 only raised the flag; tick 11 applies the trim and clears it, which leaves a net
    // gain of 109.
    run(11, 12, upright + 1.0f, 10.0f);
    EXPECT_FALSE(bot->forward);
    EXPECT_FLOAT_EQ(bot->downTicks, drivePress + 115.0f - 6.0f);
    EXPECT_FALSE(bot->maintenanceFlag);

    // Upright on the next check: maintenance phases, and the lean freezes at that tick.
    run(12, 21, upright - 1.0f, 10.0f);
    EXPECT_TRUE(bot->maintenanceFlag);
    // A pace below 1 lengthens both phases: at the 100m's 0.95 the second factor is 1.05.
    const float factor = (2.0f - bot->cadenceModifier) * (2.0f - bot->pace);
    EXPECT_NEAR(bot->freeTicks, 2400.0f * factor, 1e-2f);
    EXPECT_NEAR(bot->downTicks, 1175.0f * factor, 1e-2f);
    EXPECT_TRUE(anim->leanLock);
    // The last run covered ticks 12 to 20, and 20 is the next tenth tick after 10.
    EXPECT_EQ(att->leanLockTick, 20);
}

TEST_F(BotInRaceTest, PaceFollowsTheEnergyOnlyInTheLongerRaces) {
    struct Case {
        int event;
        float energy;
        float pace;  // after one tick in the top-speed phase; < 0: computed below
    };
    const float dTime = 0.011111111f;
    // The 60m and 100m have an energy threshold of 0, so their pace stays put even at low energy.
    // The longer races have 75; below it the pace moves by the share dTime towards 1 - energy /
    // 1000. For the 400m at energy 50 that is 0.8 + 0.15 * 0.0111, about 0.8017. At energies of 30
    // and 20 the pace is 1.0 at once.
    const Case cases[] = {
        {RaceManager::RACE_EVENT_100M, 10.0f, 0.95f},
        {RaceManager::RACE_EVENT_60M, 0.0f, 0.95f},
        {RaceManager::RACE_EVENT_200M, 80.0f, 0.95f},
        {RaceManager::RACE_EVENT_200M, 30.0f, 1.0f},
        {RaceManager::RACE_EVENT_400M, 20.0f, 1.0f},
        {RaceManager::RACE_EVENT_400M, 50.0f, 0.8f + ((1.0f - 0.05f) - 0.8f) * dTime},
        {RaceManager::RACE_EVENT_200M, 74.0f, 0.95f + ((1.0f - 0.074f) - 0.95f) * dTime},
    };
    for (const Case& c : cases) {
        setUpBot(c.event, 1.0f);
        bot->reaction = true;
        // Puts the bot straight into the top-speed phase, without letting it rise out of the drive
        // phase first.
        bot->topEndFlag = true;
        anim->energy = c.energy;
        run(1, 2, bot->torsoAngle_upright - 1.0f, 20.0f);
        EXPECT_NEAR(bot->pace, c.pace, 1e-6f) << "event " << c.event << ", energy " << c.energy;
    }
}

}  // namespace
}  // namespace game
