/*
 * Checks the race manager's static number functions on tables of inputs and results: the clock
 * text, the speed text and colour, the conversion to mph and the bot difficulty. None of them
 * needs a running game, so no fixture is used.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/race/race_manager.h"

namespace game {
namespace {

TEST(RaceClockText, ShowsSecondsAndHundredthsThenMinutes) {
    struct Case {
        float time;
        const char* text;
    };
    // The results fit rounding to thousandths and then dropping the last digit: 59.999 stays
    // 59.99, while 59.9996 becomes 60.000 and turns to minutes. Negative times show as zero.
    const Case cases[] = {
        {0.0f, "0.00 s"},      {9.05f, "9.05 s"},   {12.3f, "12.30 s"},  {59.999f, "59.99 s"},
        {59.9996f, "1:00.00"}, {60.0f, "1:00.00"},  {65.07f, "1:05.07"}, {0.004f, "0.00 s"},
        {0.0105f, "0.01 s"},   {125.5f, "2:05.50"}, {-1.0f, "0.00 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaceManager::formatClock(c.time), c.text) << c.time;
}

TEST(RaceSpeedometer, RoundsToATenthHalvesToEvenAndTurnsRed) {
    struct Case {
        float mph;
        const char* text;
        float greenBlue;  // red and alpha are always 1
    };
    // 12.25 and 12.75 are exact in binary, so they are true ties and go to the even tenth. -0.04
    // must not show a minus sign, and from 35 mph on green and blue stay at 0.
    const Case cases[] = {
        {0.0f, "0 mph", 1.0f},
        {12.25f, "12.2 mph", 1.0f - 12.2f / 35.0f},
        {12.75f, "12.8 mph", 1.0f - 12.8f / 35.0f},
        {12.04f, "12 mph", 1.0f - 12.0f / 35.0f},
        {-0.04f, "0 mph", 1.0f},
        {35.0f, "35 mph", 0.0f},
        {50.06f, "50.1 mph", 0.0f},
    };
    for (const Case& c : cases) {
        const float shown = RaceManager::roundMph(c.mph);
        EXPECT_EQ(RaceManager::formatSpeed(shown), c.text) << c.mph;
        const auto colour = RaceManager::speedColour(shown);
        EXPECT_FLOAT_EQ(colour[0], 1.0f);
        EXPECT_NEAR(colour[1], c.greenBlue, 1e-6f) << c.mph;
        EXPECT_NEAR(colour[2], c.greenBlue, 1e-6f) << c.mph;
        EXPECT_FLOAT_EQ(colour[3], 1.0f);
    }
}

// The result is rounded to a tenth as well: 10 x 0.5 x 2.236936 = 11.18, given as 11.2.
TEST(RaceSpeedometer, ConvertsHalfUnitsPerSecondToMph) {
    struct Case {
        float speedHoriz;
        float mph;
    };
    // v = speed x 0.5 x 2.236936
    const Case cases[] = {{0.0f, 0.0f}, {10.0f, 11.2f}, {20.0f, 22.4f}, {25.0f, 28.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RaceManager::speedMph(c.speedHoriz), c.mph) << c.speedHoriz;
}

TEST(RaceDifficulty, FollowsTheUsersBestTowardsTheReferenceTime) {
    constexpr float NONE = std::numeric_limits<float>::max();
    struct Case {
        int event;
        float best;
        float difficulty;
    };
    // The quotient of reference and best time is held between the event's base value and 1: 9.8 /
    // 9.5 is cut to 1, and 9.8 / 20 = 0.49 is lifted to 0.65. The unknown event 7 gives 0.
    const Case cases[] = {
        {RaceManager::RACE_EVENT_100M, 10.5f, 9.8f / 10.5f},
        {RaceManager::RACE_EVENT_100M, 9.5f, 1.0f},
        {RaceManager::RACE_EVENT_100M, 9.8f, 1.0f},
        {RaceManager::RACE_EVENT_100M, NONE, 0.65f},
        {RaceManager::RACE_EVENT_100M, 20.0f, 0.65f},
        {RaceManager::RACE_EVENT_60M, NONE, 0.85f},
        {RaceManager::RACE_EVENT_60M, 7.0f, 6.45f / 7.0f},
        {RaceManager::RACE_EVENT_200M, NONE, 0.7f},
        {RaceManager::RACE_EVENT_200M, 22.0f, 19.8f / 22.0f},
        {RaceManager::RACE_EVENT_400M, NONE, 0.825f},
        {RaceManager::RACE_EVENT_400M, 50.0f, 44.0f / 50.0f},
        {RaceManager::RACE_EVENT_400M, 60.0f, 0.825f},
        {7, 10.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RaceManager::calculateDifficulty(c.event, c.best), c.difficulty)
            << "event " << c.event << ", best " << c.best;
}

}  // namespace
}  // namespace game
