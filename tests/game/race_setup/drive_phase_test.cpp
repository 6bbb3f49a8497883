#include <gtest/gtest.h>

#include "game/locomotion/bot_ai.h"
#include "game/locomotion/player_animation_v2.h"
#include "tests/game/race_setup/race_fixture.h"

namespace game::race_test {
namespace {

// Bots leave the blocks leaning forward and rise through upright: their drive phase must last
// beyond the first strides, then give way to the top-speed phase and a frozen lean.
TEST_F(RaceTest, BotsDriveOutOfTheBlocksBeforeTheyRiseAndFreezeTheirLean) {
    RacerList backEnd{playerBackEnd()};
    for (const auto& bot : botsBackEnd(4))
        backEnd.push_back(bot);
    startRace(backEnd, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    ASSERT_TRUE(runUntil([this] { return rm->raceStatus >= RaceManager::STATUS_GO; }, 600));
    ASSERT_EQ(rm->bots.size(), 4u);

    auto everyBot = [this](auto&& holds) {
        for (const auto& racer : rm->bots)
            if (!holds(*racer->getComponent<Bot_AI>()))
                return false;
        return true;
    };
    ASSERT_TRUE(runUntil([&] { return everyBot([](Bot_AI& b) { return b.reaction; }); }, 60));
    runFrames(30);  // half a second of strides
    EXPECT_TRUE(everyBot([](Bot_AI& b) { return !b.topEndFlag; })) << "drive phase ended early";

    ASSERT_TRUE(runUntil([&] { return everyBot([](Bot_AI& b) { return b.topEndFlag; }); }, 300));
    ASSERT_TRUE(runUntil(
        [&] { return everyBot([](Bot_AI& b) { return b.anim && b.anim->leanLock; }); }, 300));
    for (const auto& racer : rm->bots) {
        const int tick = racer->getComponent<PlayerAttributes>()->leanLockTick;
        EXPECT_GT(tick, 60) << "the lean froze before the drive was over";
    }
}

}  // namespace
}  // namespace game::race_test
