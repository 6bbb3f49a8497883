// Runs raced again: real recorded runs of every frame rate hold, and forged ones do not.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/number_text.h"
#include "game/racer/paths_for_event_record.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_record.h"
#include "game/sim/race_sim.h"
#include "game/sim/run_verifier.h"
#include "tests/support/recorded_run.h"

namespace game {
namespace {

using test_support::recordedRun;

// Returns a decoded copy. Changes to it do not reach the claim until setRun encodes them back.
PathsForEventRecord runOf(const RunClaim& c) {
    return PathsForEventRecord::decode(c.data.paths).value();
}

// Replaces the claim's paths only; the claimed time, the lane and the frames stay as they were, so
// a forgery can make them disagree.
void setRun(RunClaim& c, const PathsForEventRecord& run) {
    c.data.paths = run.encode();
}

using test_support::squeezeTo;

TEST(RunVerifier, RealRunsAtEveryFrameRateHoldEveryTime) {
    RunVerifier verifier;
    struct Case {
        int raceEvent;
        float fps;
        std::uint32_t seed;
    };
    // Covers all four events and rates from 30 to 144 frames a second, as the number of steps in a
    // run follows from the frame rate.
    for (const Case& k : {Case{RACE_EVENT_100M, 60.0f, 2}, Case{RACE_EVENT_100M, 30.0f, 4},
                          Case{RACE_EVENT_60M, 144.0f, 5}, Case{RACE_EVENT_200M, 75.0f, 6},
                          Case{RACE_EVENT_400M, 60.0f, 7}}) {
        SCOPED_TRACE(::testing::Message()
                     << "event " << k.raceEvent << " at " << k.fps << " fps, seed " << k.seed);
        // Recorded once and verified twice from the same claim, so a different second verdict can
        // only come from state left in the verifier.
        const RunClaim claim = recordedRun(k.raceEvent, k.fps, k.seed, 7);
        // Raced twice on: what one race leaves in the game must not move the next.
        const RunVerdict v = verifier.verify(claim);
        EXPECT_TRUE(v.verified) << v.reason;
        const RunVerdict again = verifier.verify(claim);
        EXPECT_TRUE(again.verified) << "the second time: " << again.reason;
        // A race runs bit for bit the same: only the record's 7 digits differ.
        EXPECT_LT(v.largestDeviation, 1e-5f);
        // Must hold before the optional is read in the next line.
        ASSERT_TRUE(v.racedTime);
        EXPECT_NEAR(*v.racedTime, claim.time, 0.02f);
    }
}

TEST(RunVerifier, ForgedRunsAreRefusedWithTheReason) {
    // The one honest run that every forgery starts from, recorded at 60 frames a second.
    const RunClaim real = recordedRun(RACE_EVENT_100M, 60.0f, 3);
    struct Forgery {
        const char* what;
        std::function<void(RunClaim&)> forge;
        const char* reason;
    };
    const std::vector<Forgery> forgeries = {
        {"time and positions squeezed to 7.0 s", [](RunClaim& c) { squeezeTo(c, 7.0f, false); },
         "do not bring the racer to the finish"},
        {"speeds squeezed too", [](RunClaim& c) { squeezeTo(c, 7.0f, true); },
         "does not start as a racer in the blocks"},
        {"only the time claimed faster", [](RunClaim& c) { c.time -= 0.5f; },
         "does not match the raced finish"},
        {"a time a hundredth and a half too fast", [](RunClaim& c) { c.time -= 0.015f; },
         "does not match the raced finish"},
        {"the recorded speeds raised by 5 %",
         [](RunClaim& c) {
             // Scales only the recorded speeds. The presses are untouched, so the run raced again
             // gives the old speeds and the two no longer agree.
             auto run = runOf(c);
             for (float& v : run.velMagPath)
                 v *= 1.05f;
             setRun(c, run);
         },
         "the recorded speed"},
        {"a press left out in mid-race",
         [](RunClaim& c) {
             auto run = runOf(c);
             // Clears both inputs for 30 frames from the middle of the run, half a second at 60
             // frames a second. The racer raced again falls behind the recorded one.
             const auto mid = static_cast<std::size_t>(run.pathLength / 2);
             for (std::size_t i = mid; i < mid + 30; ++i)
                 run.rightInputPath[i] = run.leftInputPath[i] = 0;
             setRun(c, run);
         },
         "do not bring the racer to the finish"},
        {"a false start",
         [](RunClaim& c) {
             // A press in the very first frame comes before any start signal could be answered.
             auto run = runOf(c);
             run.rightInputPath[0] = 1;
             setRun(c, run);
         },
         "false start"},
        {"another lane", [](RunClaim& c) { c.lane = c.lane == 8 ? 1 : c.lane + 1; },
         "does not start as a racer in the blocks"},
        {"stronger stats than raced",
         [](RunClaim& c) {
             // The stats live in the encoded racer record, so they need the same decode, change
             // and encode as the paths do.
             auto record = RacerRecord::decode(c.data.record).value();
             record.stats[0] *= 1.2f;  // POWER
             c.data.record = record.encode().value();
         },
         ""},  // out of the game's range, or raced differently
        {"a flood of empty frames",
         [](RunClaim& c) { c.frames.frameNs.insert(c.frames.frameNs.begin(), 50'000, 0); },
         "faster than 1000 frames a second"},
        {"frames that end before the finish",
         [](RunClaim& c) { c.frames.frameNs.resize(c.frames.frameNs.size() / 2); },
         "the run's frames step"},
        {"frames of a faster machine",
         [](RunClaim& c) {
             // Shortens each frame by a tenth while the presses stay tied to their frame numbers.
             // Multiplying first matters in integers, where 9 / 10 alone is 0: 16666667 ns becomes
             // 15000000 ns.
             for (std::int64_t& ns : c.frames.frameNs)
                 ns = ns * 9 / 10;
         },
         ""},
    };
    RunVerifier verifier;
    // Without this check a verifier that refuses everything would pass the loop below.
    const RunVerdict honest = verifier.verify(real);
    ASSERT_TRUE(honest.verified) << "the run the forgeries start from holds: " << honest.reason;
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.what);
        // A fresh copy for each forgery, so that changes do not pile up and the reason belongs to
        // this one alone.
        RunClaim forged = real;
        f.forge(forged);
        const RunVerdict v = verifier.verify(forged);
        EXPECT_FALSE(v.verified);
        // The reason only has to contain the expected words, which leaves room for figures around
        // them.
        EXPECT_NE(v.reason.find(f.reason), std::string::npos) << v.reason;
    }
}

}  // namespace
}  // namespace game
