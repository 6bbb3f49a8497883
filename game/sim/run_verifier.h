#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/race/race_event.h"
#include "game/racer/racer_data.h"
#include "game/racer/run_frames.h"

namespace game {

class RaceSim;

/// A finished run as sent for the leaderboard: what the racer claims to have done.
struct RunClaim {
    int raceEvent = RACE_EVENT_100M;
    /// The claimed finish time, seconds on the race clock.
    float time = 0.0f;
    /// The racer record and the recorded run of the event.
    RacerData data;
    /// The lane it was run in (1 to 8).
    int lane = 0;
    /// The frames it went through, from the gun to the finish.
    RunFrames frames;
};

/// What racing the claim again showed.
struct RunVerdict {
    bool verified = false;
    /// Why the claim does not hold (empty when verified).
    std::string reason;
    /// The race clock at the finish of the run raced again (none: it did not finish).
    std::optional<float> racedTime;
    /// Largest difference between the recorded and the raced trajectory (units, units/s).
    float largestDeviation = 0.0f;
    double wallMs = 0.0;
};

/// Races a claimed run again through the game's own race (RaceSim::rerun) and checks that
/// it could have happened: the recorded leg controls, worked by the racer of the record in
/// its lane and in the run's own frames, must cross the line at the recorded tick and at the
/// claimed time, along the recorded trajectory. Races run one at a time; use one verifier per
/// thread.
class RunVerifier {
  public:
    /// How far the claimed time may lie from the race clock of the run raced again (in its
    /// own frames the clock reads as the run's game read it, so only a forgery is off).
    static constexpr float TIME_TOLERANCE = 0.01f;
    /// Difference allowed between a recorded and a raced value, beyond the record's rounding
    /// to 7 significant digits: a race runs bit for bit the same on one build, so this only
    /// absorbs another build's last bits, never a different run.
    static constexpr float DEVIATION_TOLERANCE = 1e-3f;
    /// The first ticks of a run in which a press is a false start (the race restarts).
    static constexpr int FALSE_START_TICKS = 2;

    RunVerifier();
    ~RunVerifier();
    RunVerifier(const RunVerifier&) = delete;
    RunVerifier& operator=(const RunVerifier&) = delete;

    RunVerdict verify(const RunClaim& claim);

  private:
    std::unique_ptr<RaceSim> sim_;
};

}  // namespace game
