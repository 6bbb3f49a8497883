// Recorded runs raced again through the real race: the replay of a race, and a ghost saved
// and loaded through the racer store.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "game/sim/race_sim.h"

namespace game {
namespace {

/// How far a replayed finisher may cross from its live crossing (race ticks).
constexpr int REPLAY_TICK_TOLERANCE = 5;
/// How far a ghost's finish may lie from the time it was saved with (seconds).
constexpr float GHOST_TIME_TOLERANCE = 0.05f;

// Returns the first racer in the lane, or nullptr when the lane is empty. The pointer leads into
// the given vector and is valid only while that vector lives and is not resized.
const RaceSimRacer* inLane(const std::vector<RaceSimRacer>& racers, int lane) {
    const auto it = std::find_if(racers.begin(), racers.end(),
                                 [lane](const RaceSimRacer& r) { return r.lane == lane; });
    return it == racers.end() ? nullptr : &*it;
}

TEST(Replay, EveryFinisherCrossesInTheSameOrderAtItsLiveTick) {
    struct Case {
        int event;
        std::uint32_t seed;
        PlayerPolicy policy;
    };
    // The 200m also takes the home-straight position rule; "none" leaves the player out of
    // the replay (only finishers are replayed).
    const Case cases[] = {{RACE_EVENT_60M, 3, PlayerPolicy::Rhythm},
                          {RACE_EVENT_100M, 7, PlayerPolicy::None},
                          {RACE_EVENT_200M, 5, PlayerPolicy::Rhythm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(eventName(c.event));
        RaceSimOptions options;
        options.raceEvent = c.event;
        options.bots = 3;
        options.difficulty = 1.0f;
        options.seed = c.seed;
        options.policy = c.policy;
        options.replay = true;
        RaceSim sim(options);
        const RaceSimRace race = sim.runRace();

        std::vector<const RaceSimRacer*> finishers;
        for (const RaceSimRacer& r : race.racers) {
            // A negative finishTick marks a racer who did not cross the line; such racers get no
            // ghost, so they are left out of the comparison.
            if (r.finishTick >= 0)
                finishers.push_back(&r);
        }
        // Three bots are enough to meet this even when the player stays out. It also keeps the
        // checks below from passing on an empty list.
        ASSERT_GE(finishers.size(), 3u);
        ASSERT_EQ(race.replay.size(), finishers.size()) << "one ghost per finisher";

        for (const RaceSimRacer* live : finishers) {
            SCOPED_TRACE(live->lane);
            const RaceSimRacer* ghost = inLane(race.replay, live->lane);
            ASSERT_NE(ghost, nullptr) << "the ghost keeps its lane";
            EXPECT_EQ(ghost->role, live->role);
            ASSERT_GE(ghost->finishTick, 0) << "the ghost finishes";
            // The difference is taken in both directions: with a live crossing at tick 700, a
            // ghost may cross from 695 to 705.
            EXPECT_LE(std::abs(ghost->finishTick - live->finishTick), REPLAY_TICK_TOLERANCE);
        }
        for (const RaceSimRacer* a : finishers) {
            for (const RaceSimRacer* b : finishers) {
                if (a->finishTick < b->finishTick) {
                    // Ties in the replay are allowed, but a swap is not: live ticks 700 and 702
                    // may become 703 and 703, yet not 704 and 703. Live ties set no order and are
                    // skipped. The lookups need no null check because the loop above has already
                    // asserted a ghost in each finisher's lane.
                    EXPECT_LE(inLane(race.replay, a->lane)->finishTick,
                              inLane(race.replay, b->lane)->finishTick)
                        << "lane " << a->lane << " before lane " << b->lane;
                }
            }
        }
        // The player is the first entry of the racers, and with no policy to run it, its lane must
        // stay empty in the replay.
        if (c.policy == PlayerPolicy::None) {
            EXPECT_EQ(inLane(race.replay, race.racers.front().lane), nullptr);
        }
    }
}

TEST(GhostOfLastRace, FinishesWithinTheTimeItWasSavedWith) {
    RaceSimOptions options;
    options.raceEvent = RACE_EVENT_100M;
    options.bots = 2;
    options.difficulty = 1.0f;
    options.seed = 11;
    options.ghostOfLast = true;
    RaceSim sim(options);
    const std::vector<RaceSimRace> races = sim.runMany(2);

    // The first race is checked too, so a ghost with a saved time has to be present from the start
    // and not only after a race has been run.
    for (const RaceSimRace& race : races) {
        SCOPED_TRACE(race.seed);
        const auto ghost = std::find_if(race.racers.begin(), race.racers.end(),
                                        [](const RaceSimRacer& r) { return r.role == "ghost"; });
        ASSERT_NE(ghost, race.racers.end()) << "the last race's player runs as a ghost";
        ASSERT_GT(ghost->savedTime, 0.0f) << "saved with its finish time";
        ASSERT_TRUE(ghost->finishTime.has_value());
        // Compares the time the ghost really ran with the time stored beside it, which catches a
        // ghost that drifts off its recording.
        EXPECT_NEAR(*ghost->finishTime, ghost->savedTime, GHOST_TIME_TOLERANCE);
    }
    // The second race's ghost is the first race's player, as stored by the game.
    const RaceSimRacer& firstPlayer = races[0].racers.front();
    ASSERT_EQ(firstPlayer.role, "player");
    ASSERT_TRUE(firstPlayer.finishTime.has_value());
    // Not compared with end() here, since the loop above has asserted a ghost in both races.
    const auto secondGhost = std::find_if(races[1].racers.begin(), races[1].racers.end(),
                                          [](const RaceSimRacer& r) { return r.role == "ghost"; });
    // The margin is half a thousandth, which leaves room for a time rounded to three decimals:
    // 7.1234 kept as 7.123 differs by 0.0004.
    EXPECT_NEAR(secondGhost->savedTime, *firstPlayer.finishTime, 0.0005f);
}

TEST(GhostOfLastRace, AReplayedRaceHandsItsPlayerOnAsTheNextGhost) {
    RaceSimOptions options;
    options.raceEvent = RACE_EVENT_60M;
    options.bots = 1;
    options.difficulty = 1.0f;
    options.seed = 4;
    options.ghostOfLast = true;
    // With both options on, a replay of the first race comes between the live run and the next
    // race. The ghost handed on must still be the live player and not something left by the
    // replay.
    options.replay = true;
    RaceSim sim(options);
    const std::vector<RaceSimRace> races = sim.runMany(2);
    const RaceSimRacer& firstPlayer = races[0].racers.front();
    ASSERT_TRUE(firstPlayer.finishTime.has_value());
    const auto ghost = std::find_if(races[1].racers.begin(), races[1].racers.end(),
                                    [](const RaceSimRacer& r) { return r.role == "ghost"; });
    ASSERT_NE(ghost, races[1].racers.end());
    // Measured against the live player's time, taken from racers and not from the replay list, so
    // a replay that overwrote the stored run with its own slightly different time would fail.
    EXPECT_NEAR(ghost->savedTime, *firstPlayer.finishTime, 0.0005f);
    ASSERT_TRUE(ghost->finishTime.has_value());
    // The handed-on recording must also be intact, not just its time: a damaged path would make
    // the ghost finish early or late.
    EXPECT_NEAR(*ghost->finishTime, ghost->savedTime, GHOST_TIME_TOLERANCE);
}

}  // namespace
}  // namespace game
