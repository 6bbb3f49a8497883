#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/racer/paths_for_event_record.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_record.h"
#include "game/racer/upload_package.h"
#include "game/sim/race_sim.h"
#include "game/sim/run_verifier.h"

namespace game::test_support {

/// The player's run of one race of the real game against bots, in frames of 1 / fps, as the
/// game would upload it: its record, recorded run, lane and frames.
inline game::RunClaim recordedRun(int raceEvent, float fps, std::uint32_t seed, int bots = 3) {
    game::RaceSimOptions o;
    o.raceEvent = raceEvent;
    o.bots = bots;
    o.seed = seed;
    o.frameDt = 1.0f / fps;
    game::RaceSim sim(o);
    const game::RaceSimRace race = sim.runRace();
    const auto& player = race.racers.front();
    EXPECT_TRUE(player.finishTime) << "the recorded player finishes";
    const auto att = sim.fieldRacers().front()->getComponent<game::PlayerAttributes>();
    game::RunClaim claim;
    claim.raceEvent = raceEvent;
    claim.time = player.finishTime.value_or(-1.0f);
    claim.data = {game::RacerRecord::fromAttributes(*att, att->id).encode().value(),
                  game::PathsForEventRecord::fromAttributes(*att).value().encode()};
    claim.lane = player.lane;
    claim.frames = att->runFrames;
    return claim;
}

/// The upload package of a claim, as the racer store builds it (totals as given).
inline std::string packageOf(const game::RunClaim& c, int userTotal = -1, int racerScore = -1) {
    const auto record = game::RacerRecord::decode(c.data.record).value();
    return game::UploadPackage{c.raceEvent,     c.time,    record.racerName,
                               c.data.encode(), userTotal, racerScore}
        .encode()
        .value();
}

/// The run squeezed in time so that it claims `seconds`: every tick taken from the original
/// tick it stands for, positions as they were, speeds scaled too when asked, and the frames
/// squeezed alike.
inline void squeezeTo(game::RunClaim& c, float seconds, bool scaleSpeeds) {
    const game::PathsForEventRecord from = game::PathsForEventRecord::decode(c.data.paths).value();
    const float k = seconds / c.time;
    game::PathsForEventRecord to;
    to.pathLength = static_cast<int>(std::lround(from.pathLength * k));
    to.leanLockTick = from.leanLockTick;
    for (int i = 0; i < to.pathLength; ++i) {
        const auto at = static_cast<std::size_t>(
            std::min<long>(std::lround(i / k), static_cast<long>(from.pathLength - 1)));
        const float speed = scaleSpeeds ? 1.0f / k : 1.0f;
        to.velMagPath.push_back(from.velMagPath[at] * speed);
        to.velPathY.push_back(from.velPathY[at] * speed);
        to.posPathY.push_back(from.posPathY[at]);
        to.posPathZ.push_back(from.posPathZ[at]);
        // The blocks are left no earlier than in the real run, past the false-start check.
        const bool early = i < game::RunVerifier::FALSE_START_TICKS;
        to.rightInputPath.push_back(early ? 0 : from.rightInputPath[at]);
        to.leftInputPath.push_back(early ? 0 : from.leftInputPath[at]);
    }
    c.data.paths = to.encode();
    c.time = seconds;
    for (std::int64_t& ns : c.frames.frameNs) {
        ns = std::llround(static_cast<double>(ns) * k);
    }
}

}  // namespace game::test_support
