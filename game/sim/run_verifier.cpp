/*
 * Decides whether a claimed run could have happened by racing its recorded leg controls again and
 * comparing the outcome. A claim first passes checks that need no simulation: the recording must
 * decode, its frames must fit its tick count, and no leg may be pressed too early. Then the one
 * RaceSim the verifier owns reruns it, and start, finish tick, clock time and trajectory are
 * compared in that order. The first check that fails ends the work and gives the verdict its
 * reason, so later checks may rely on the earlier ones.
 */
#include "game/sim/run_verifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/text/number_text.h"
#include "game/racer/paths_for_event_record.h"
#include "game/sim/race_sim.h"

namespace game {
namespace {

// A verdict for claims turned down before a race was completed: racedTime stays empty and wallMs
// stays 0.
RunVerdict refused(std::string reason) {
    RunVerdict v;
    v.reason = std::move(reason);
    return v;
}

/// A raced value as the record would have kept it.
float asRecorded(float v) {
    // Going through text and back rounds the raced value as the record's was, so the tolerance
    // need not cover that rounding. A value whose text does not parse is compared unrounded.
    return engine::parseFloat(engine::formatFloat(v)).value_or(v);
}

// Holds references only, so both runs must outlive it.
struct Trajectory {
    std::string_view name;
    const std::vector<float>& recorded;
    const std::vector<float>& raced;
};

/// The first tick whose recorded controls press a leg at a false start, or -1.
int falseStartTick(const PathsForEventRecord& run) {
    // With FALSE_START_TICKS at 2 this looks at ticks 0 and 1; a shorter run is looked at only up
    // to its length.
    const int ticks = std::min(run.pathLength, RunVerifier::FALSE_START_TICKS);
    for (int i = 0; i < ticks; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (run.rightInputPath[at] != 0 || run.leftInputPath[at] != 0) {
            return i;
        }
    }
    return -1;
}

/// Why the frames cannot be the ones the recording ran in, if they cannot: they must step
/// through its ticks, ending within the frame of the finish, and no frame rate is above 1000
/// per second (so no claim makes a rerun run frames without end).
std::optional<std::string> framesProblem(const PathsForEventRecord& run, const RunFrames& f) {
    constexpr std::int64_t STEP_NS = 10'000'000;
    constexpr std::size_t MOST_FRAMES_PER_TICK = 10;
    // A run of 1000 ticks may bring at most 10 * 1001 = 10010 frames.
    if (f.frameNs.size() > MOST_FRAMES_PER_TICK * (static_cast<std::size_t>(run.pathLength) + 1)) {
        return fmt::format("{} frames for {} ticks: faster than 1000 frames a second",
                           f.frameNs.size(), run.pathLength);
    }
    // Sums the time carried in at the gun and every frame but the last, so the last frame can be
    // tested on its own.
    std::int64_t owed = f.startAccumulatorNs;
    for (std::size_t i = 0; i + 1 < f.frameNs.size(); ++i) {
        owed += f.frameNs[i];
    }
    const std::int64_t before = owed / STEP_NS;
    const std::int64_t through = (owed + (f.frameNs.empty() ? 0 : f.frameNs.back())) / STEP_NS;
    // The finish tick must fall inside the last frame. With 4 ms carried in, two 16 ms frames and
    // a finish at tick 3, before is 20 / 10 = 2 and through is 36 / 10 = 3, which fits; a third
    // frame would make before 3 and be refused. Without frames both counts are equal, so one of
    // the two tests always refuses.
    if (before >= run.pathLength || through < run.pathLength) {
        return fmt::format("the run's frames step {} ticks, its recording finishes at tick {}",
                           through, run.pathLength);
    }
    return std::nullopt;
}

}  // namespace

// The scene is built once here and reused by each verify call.
RunVerifier::RunVerifier() {
    RaceSimOptions options;
    // Only the physics ticks count; longer frames cost less of the game's per-frame work.
    options.frameDt = 1.0f / 60.0f;
    options.quietLog = true;
    options.deviceInput = false;
    sim_ = std::make_unique<RaceSim>(options);
}

// Defined here, where RaceSim is a complete type, because unique_ptr needs that to delete it.
RunVerifier::~RunVerifier() = default;

RunVerdict RunVerifier::verify(const RunClaim& claim) {
    auto recorded = PathsForEventRecord::decode(claim.data.paths);
    if (!recorded) {
        return refused("the recorded run does not read: " + recorded.error());
    }
    const PathsForEventRecord& run = recorded.value();
    if (auto problem = framesProblem(run, claim.frames)) {
        return refused(*problem);
    }
    if (const int tick = falseStartTick(run); tick >= 0) {
        return refused(fmt::format("the run presses a leg at tick {}, a false start", tick));
    }

    RaceSimRerun again;
    try {
        again = sim_->rerun(claim.raceEvent, claim.data, claim.lane, claim.frames);
    } catch (const std::invalid_argument& e) {
        // Only invalid_argument is the claim's fault; other exceptions pass on to the caller.
        return refused(fmt::format("the run cannot be raced again: {}", e.what()));
    }
    RunVerdict verdict;
    verdict.wallMs = again.wallMs;
    if (!again.startMatched) {
        verdict.reason = fmt::format(
            "the recording does not start as a racer in the blocks of lane {} stands at the gun",
            claim.lane);
        return verdict;
    }
    if (again.racer.finishTick < 0) {
        verdict.reason = "raced again, the recorded controls do not bring the racer to the finish";
        return verdict;
    }
    const int finishTick = again.racer.finishTick;
    if (!again.raceClock) {
        verdict.reason = "raced again, the run's frames end before the racer finishes";
        return verdict;
    }
    const float racedTime = *again.raceClock;
    verdict.racedTime = racedTime;
    // Ticks must match exactly. This also makes finishTick the recording's own length for the
    // comparison below.
    if (run.pathLength != finishTick) {
        verdict.reason = fmt::format(
            "the recording ends at tick {}, but raced again the racer finishes at tick {}",
            run.pathLength, finishTick);
        return verdict;
    }
    // Written as a negated <= so that a NaN time, which compares false, is refused too. Against a
    // raced 10.42, a claimed 10.425 passes and 10.44 does not.
    if (!(std::fabs(claim.time - racedTime) <= TIME_TOLERANCE)) {
        verdict.reason =
            fmt::format("the claimed time {} s does not match the raced finish of {} s",
                        engine::formatFloat(claim.time), engine::formatFloat(racedTime));
        return verdict;
    }

    const PathsForEventRecord& raced = again.run;
    const std::array<Trajectory, 4> lists{{{"speed", run.velMagPath, raced.velMagPath},
                                           {"vertical speed", run.velPathY, raced.velPathY},
                                           {"height", run.posPathY, raced.posPathY},
                                           {"track position", run.posPathZ, raced.posPathZ}}};
    // Going tick by tick across all four lists makes the reason name the earliest tick that
    // departs.
    for (int i = 0; i < finishTick; ++i) {
        const auto at = static_cast<std::size_t>(i);
        for (const Trajectory& t : lists) {
            if (at >= t.raced.size()) {
                verdict.reason = "the raced run is shorter than its finish";
                return verdict;
            }
            const float deviation = std::fabs(t.recorded[at] - asRecorded(t.raced[at]));
            // Updated before the test, so a failed verdict also reports the deviation that failed
            // it, unless that is NaN, which std::max drops here.
            verdict.largestDeviation = std::max(verdict.largestDeviation, deviation);
            if (!(deviation <= DEVIATION_TOLERANCE)) {
                verdict.reason = fmt::format(
                    "at tick {} the recorded {} is {}, raced again it is {}: the trajectory is "
                    "not the one these controls run",
                    i, t.name, engine::formatFloat(t.recorded[at]),
                    engine::formatFloat(asRecorded(t.raced[at])));
                return verdict;
            }
        }
    }
    verdict.verified = true;
    return verdict;
}

}  // namespace game
