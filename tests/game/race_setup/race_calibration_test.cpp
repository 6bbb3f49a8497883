// Calibration of the bots in real races (a player who never presses, three bots): run by hand
// with --gtest_also_run_disabled_tests; prints the bots' median finish time per event and
// difficulty over ten seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "game/locomotion/bot_ai.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/race/countdown_controller.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/scene/game_session.h"
#include "game/scene/racer_factory.h"
#include "game/shell/global_controller.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

constexpr int SEEDS = 10;
constexpr int BOTS = 3;

// Indexed by the event number, so the times have to stay in event order and the event must be one
// of the four.
float referenceTime(int event) {
    constexpr float TIMES[] = {6.45f, 9.8f, 19.8f, 44.0f};
    return TIMES[event];
}

struct BotRun {
    float time = -1.0f;
    // Starts at 100 so that std::min can only lower it.
    float lowestEnergy = 100.0f;
};

/// Finish times (-1: not within two minutes) and lowest energy of BOTS bots in one race of
/// `event` at `difficulty`.
std::vector<BotRun> botRuns(std::uint32_t seed, int event, float difficulty) {
    // Each run gets its own data directory and session, so a best time saved for one race cannot
    // change the difficulty of the next. The directory is declared before the session and
    // therefore outlives it.
    test_support::TempDataDir dir;
    SessionOptions options;
    options.dataDir = dir.path();
    options.seed = seed;
    GameSession session(options);
    for (int i = 0; i < 5; ++i)
        session.runFrame(test_support::FRAME_DT);
    GlobalController& gc = session.gc();
    gc.hasFirstRace = gc.hasFirstRace_400m = true;
    // The user's best decides the bots' difficulty: the reference time gives 1, none the base.
    if (difficulty >= 1.0f)
        gc.saveUserPB(event, referenceTime(event));
    auto player = gc.racerStore().factory().makeInactiveRacer(gc.raceManager->RacersBackEndParent);
    player->setTag("Player (Back End)");
    auto att = player->getComponent<PlayerAttributes>();
    att->setStats(PlayerAttributes::DEFAULT);
    att->personalBests =
        std::make_shared<std::array<float, 4>>(std::array<float, 4>{-1.0f, -1.0f, -1.0f, -1.0f});
    att->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
    // The assignment drops racers already in the list, so the field is this player and BOTS bots.
    gc.racers_backEnd = {player};
    for (int i = 0; i < BOTS; ++i)
        gc.racers_backEnd.push_back(gc.getRandomBot());
    gc.startRace(event, RaceManager::VIEW_MODE_LIVE, true);
    const RaceManager& rm = *gc.raceManager;
    // Confirms that the saved best, or the lack of one, led to the difficulty under which the
    // results are printed.
    EXPECT_FLOAT_EQ(rm.botDifficulty, difficulty);
    std::vector<BotRun> runs(static_cast<std::size_t>(BOTS));
    // The limit of 7800 frames, 130 s at 60 frames a second, ends a race in which a bot does not
    // arrive. It counts from startRace, so the time before the start is included.
    for (int i = 0; i < 60 * 130 && rm.racersFinished < rm.botCount; ++i) {
        session.runFrame(test_support::FRAME_DT);
        for (std::size_t k = 0; k < rm.bots.size() && k < runs.size(); ++k)
            if (const auto anim = rm.bots[k]->getComponent<PlayerAnimationV2>())
                runs[k].lowestEnergy = std::min(runs[k].lowestEnergy, anim->energy);
    }
    // Times are read by the same index as the energies above, so one BotRun describes one bot only
    // while botAtts and bots share their order.
    for (int k = 0; k < rm.botCount; ++k)
        runs[static_cast<std::size_t>(k)].time =
            rm.botAtts[static_cast<std::size_t>(k)]->finishTime;
    return runs;
}

// Takes a copy because sorting reorders it. The list must not be empty, since n / 2 - 1 would wrap
// around at n = 0. With 30 values the result is the mean of the 15th and 16th.
float median(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5f * (values[n / 2 - 1] + values[n / 2]);
}

TEST(DISABLED_RaceCalibration, BotMedianTimesPerEventAndDifficulty) {
    for (int event = RaceManager::RACE_EVENT_60M; event <= RaceManager::RACE_EVENT_400M; ++event) {
        // The largest float stands in for a user without a best time, which gives the base
        // difficulty.
        const float base =
            RaceManager::calculateDifficulty(event, std::numeric_limits<float>::max());
        // botRuns saves a reference time only from difficulty 1 up, so base has to lie below 1 to
        // be run without one.
        for (float difficulty : {1.0f, base}) {
            std::vector<float> firsts, all, energies;
            for (int s = 0; s < SEEDS; ++s) {
                std::vector<float> times;
                // Both difficulties use the same ten seeds, so their rows can be compared.
                for (const BotRun& r :
                     botRuns(1000u + static_cast<std::uint32_t>(s), event, difficulty)) {
                    times.push_back(r.time);
                    energies.push_back(r.lowestEnergy);
                }
                // A -1 stays in the lists, so a printed range that starts at -1.00 shows that a
                // bot did not finish.
                all.insert(all.end(), times.begin(), times.end());
                firsts.push_back(*std::min_element(times.begin(), times.end()));
            }
            std::printf(
                "%-5s difficulty %.3f: median %.2f s (winners %.2f s, range %.2f-%.2f), "
                "lowest energy median %.1f\n",
                std::string(eventName(event)).c_str(), difficulty, median(all), median(firsts),
                *std::min_element(all.begin(), all.end()),
                *std::max_element(all.begin(), all.end()), median(energies));
        }
    }
}

}  // namespace
}  // namespace game
