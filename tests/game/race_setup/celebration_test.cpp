/*
 * Starts a live 60m race, records a best time for the player and follows the confetti from its
 * burst at the finish line until it has died away.
 */
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "game/race/finish_line_controller.h"
#include "tests/game/race_setup/race_fixture.h"

namespace game::race_test {
namespace {

TEST_F(RaceTest, ANewBestTimeBurstsConfettiOverTheFinishLineOnce) {
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_60M, RaceManager::VIEW_MODE_LIVE, true);
    ASSERT_TRUE(runUntil([this] { return rm->raceStatus >= RaceManager::STATUS_GO; }, 600));
    const auto confetti = rm->finishLineController->yayParticles;
    ASSERT_TRUE(confetti);
    EXPECT_FALSE(confetti->isPlaying());

    runFrames(30);
    rm->addFinisher(rm->player);  // the first time of a new user beats "no best time yet"
    ASSERT_TRUE(rm->userPB);
    EXPECT_TRUE(confetti->isEmitting());
    runFrames(10);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(confetti->particles().empty());
    const float finishZ = rm->finishLine->transform().position().z;
    for (const auto& p : confetti->particles()) {
        EXPECT_NEAR(p.position.z, finishZ, 3.0f);
        EXPECT_GT(p.position.y, -0.5f);
    }
    // Four seconds at 60 frames a second, enough for emission to end and the last particles to go.
    runFrames(60 * 4);
    EXPECT_FALSE(confetti->isPlaying()) << "a burst, not a fountain for the whole results screen";
}

}  // namespace
}  // namespace game::race_test
