// The speedometer keeps its last texts and formats again only when what it shows changed:
// whatever the order of clock times and speeds, it must show what formatting them gives.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/text.h"
#include "game/locomotion/player_animation_v2.h"
#include "tests/game/race_setup/race_fixture.h"

namespace game::race_test {
namespace {

TEST_F(RaceTest, SpeedometerShowsEveryChangeOfClockAndSpeed) {
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    ASSERT_TRUE(rm->clockText && rm->speedText && rm->playerAnim);
    struct Case {
        float raceTime;
        float speedHoriz;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.0f, 0.0f},
        {0.0004f, -0.0f},  // the same shown twice
        {0.0006f, 0.01f},
        {1.2344f, 12.0f},
        {1.2346f, 12.001f},  // below what is shown
        {1.2344f, 12.0f},
        {59.9996f, 23.456f},
        {61.5f, 23.456f},  // back; a minute on
        {61.5f, -3.0f},
        {0.0f, 1e9f},
        {12.34f, 0.05f},
        {12.34f, std::numeric_limits<float>::quiet_NaN()},  // nothing sensible to show
        {12.34f, 7.0f},
    };
    for (const Case& c : cases) {
        rm->raceTime = c.raceTime;
        rm->playerAnim->speedHoriz = c.speedHoriz;
        rm->updateSpeedometer();
        const float mph = RaceManager::speedMph(c.speedHoriz);
        EXPECT_EQ(rm->clockText->text, RaceManager::formatClock(c.raceTime)) << c.raceTime;
        EXPECT_EQ(rm->speedText->text, RaceManager::formatSpeed(mph)) << c.speedHoriz;
        const auto colour = RaceManager::speedColour(mph);
        if (std::isnan(colour[1]))
            EXPECT_TRUE(std::isnan(rm->speedText->color.g)) << c.speedHoriz;
        else
            EXPECT_EQ(rm->speedText->color.g, colour[1]) << c.speedHoriz;
    }
}

TEST_F(RaceTest, SpeedometerWritesItsTextsBackOverOthers) {
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    rm->raceTime = 3.21f;
    rm->playerAnim->speedHoriz = 10.0f;
    rm->updateSpeedometer();
    const std::string clock = rm->clockText->text;
    const std::string speed = rm->speedText->text;
    rm->clockText->text = "stale";
    rm->speedText->text = "stale";
    rm->updateSpeedometer();  // nothing changed, the texts are shown again all the same
    EXPECT_EQ(rm->clockText->text, clock);
    EXPECT_EQ(rm->speedText->text, speed);
}

}  // namespace
}  // namespace game::race_test
