#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/locomotion/runner_sim.h"
#include "game/race/race_event.h"
#include "game/racer/paths_for_event_record.h"
#include "game/racer/racer_data.h"
#include "game/racer/run_frames.h"

namespace engine {
struct World;
}

namespace game {

class GlobalController;

/// One race of the real game without its screens being watched: what to race.
struct RaceSimOptions {
    int raceEvent = RACE_EVENT_100M;
    /// Random bots besides the player (0 to 7).
    int bots = 0;
    /// Bot difficulty (at most 1); none: the race's own choice from the user's best time.
    std::optional<float> difficulty;
    /// Seed of the race's random numbers; race k of a repeat uses seed + k.
    std::uint32_t seed = 1;
    PlayerPolicy policy = PlayerPolicy::Rhythm;
    /// Also race a ghost of the previous race's player (saved and loaded through the racer
    /// store). The first race gets its ghost from a lead-in race that is not reported.
    bool ghostOfLast = false;
    /// After each race, replay it from its recording (every finisher as a ghost).
    bool replay = false;
    /// Frame time of the headless loop (seconds).
    float frameDt = 1.0f / 60.0f;
    /// Race seconds after which the racers still running count as not finished.
    float timeLimit = 90.0f;
    /// Race seconds after which a racer still in its blocks is given up.
    float noStartLimit = 5.0f;
    /// Race seconds the "both" player waits after the start before holding both legs.
    float bothReaction = 0.15f;
    /// Folder for the store file and the log; empty: a fresh temporary folder, removed after.
    std::filesystem::path dataDir;
    /// The game's log goes nowhere (SessionOptions::quietLog).
    bool quietLog = false;
    /// The game takes the devices' events (SessionOptions::deviceInput). A simulated race's
    /// player is driven by the simulator, so by default no device can reach it and no frame
    /// pays for polling SDL's queue.
    bool deviceInput = false;
    /// The race is drawn for someone (the frame benchmark): the crowd stands in the stands and
    /// what only a screen shows (particles, cameras, button fades) keeps running.
    bool drawn = false;
};

/// What one racer did in a race.
struct RaceSimRacer {
    /// "player", "bot" or "ghost" (in a replay every racer runs as a ghost; the role is the one
    /// it had in the live race).
    std::string role;
    int lane = 0;
    /// Race seconds to the finish: the race's own time for the player in a live race, race
    /// ticks / 100 for the others; none when it did not finish.
    std::optional<float> finishTime;
    /// Race tick at which it crossed the finish line (-1: it did not).
    int finishTick = -1;
    /// Highest horizontal speed (units/s) and lowest energy until the finish (or the end).
    float topSpeed = 0.0f;
    float minEnergy = 100.0f;
    /// For a ghost: the finish time its record was saved with (-1: none).
    float savedTime = -1.0f;
    /// Cumulative seconds at every 10 m of its recorded run, the last one the finish time
    /// (empty when it did not finish); seconds from the gun to its first press (none: never).
    std::vector<float> splits10m;
    std::optional<float> reactionTime;
};

/// One race as run.
struct RaceSimRace {
    std::uint32_t seed = 0;
    /// Wall time of the race, set-up and start procedure included (milliseconds).
    double wallMs = 0.0;
    /// Race seconds from the start to the end.
    float simSeconds = 0.0f;
    int ticks = 0;
    /// Field racers in set-up order (the player first, then the bots, then a ghost).
    std::vector<RaceSimRacer> racers;
    /// The replay of this race (with RaceSimOptions::replay), racers in the same order.
    std::vector<RaceSimRacer> replay;
    double replayWallMs = 0.0;
};

/// A recorded run raced again (RaceSim::rerun): what the racer did this time.
struct RaceSimRerun {
    RaceSimRacer racer;
    /// The run as recorded now, as the game would have saved it (pathLength is the finish
    /// tick, or the ticks raced when it did not finish).
    PathsForEventRecord run;
    /// Whether the start (the marks and the set as long as in the run) put the racer where
    /// its recording starts; the ticks it held the marks and the set position.
    bool startMatched = false;
    int marksTicks = 0;
    int setTicks = 0;
    /// The race clock at the finish as the run's game read it (none: it did not finish).
    std::optional<float> raceClock;
    double wallMs = 0.0;
};

/// Races of the real game, headless: a GameSession (the game's own scene, race manager, start
/// procedure and racer store, and the very frame a run of the game has, UI events included);
/// a player driven by a policy through the on-screen leg controls,
/// bots from GlobalController::getRandomBot, and optionally a ghost of the last race and a
/// replay of each race. Each frame is frameDt; the race runs until every racer has finished,
/// given up, or the time limit.
class RaceSim {
  public:
    /// Builds the game scene in a world of its own and lets its start-up run. Throws
    /// std::invalid_argument for a field larger than the lanes or an unknown event, and what
    /// opening the store throws.
    explicit RaceSim(RaceSimOptions options);
    ~RaceSim();
    RaceSim(const RaceSim&) = delete;
    RaceSim& operator=(const RaceSim&) = delete;

    /// Runs the next race (and its replay when asked) and returns it.
    RaceSimRace runRace();
    /// Runs `races` races with seeds seed, seed + 1, ...
    std::vector<RaceSimRace> runMany(int races);
    /// Races a recorded run of `raceEvent` again, alone: the racer rebuilt from its
    /// racer data through the racer store, in `lane` (1 to 8), in a live race of the game, its
    /// leg controls worked tick by tick as its recording says (nothing before the start),
    /// from the gun on in the run's own `frames`. The marks and the set last the steps they
    /// lasted in the run; the gun goes only when the racer then stands as the recording's
    /// first tick has it (else startMatched is false and the racer did not run).
    /// Throws std::invalid_argument when the data does not load, there are no frames, or the
    /// event or lane is not one. Later races keep `raceEvent`.
    RaceSimRerun rerun(int raceEvent, const RacerData& data, int lane, const RunFrames& frames);

    /// The world the game's scene runs in (its frame loop takes hooks).
    engine::World& world();
    GlobalController& gc();
    /// The field racers of the race last run (null entries once destroyed).
    const std::vector<engine::Ref<engine::GameObject>>& fieldRacers() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The sim's output as one JSON text:
/// {"event": "100m", "races": [{"seed": 1, "wall_ms": 12.5, "sim_s": 10.3, "racers": [{"role":
/// "player", "lane": 5, "finish_time": 10.42, "top_speed": 24.1, "min_energy": 71.0,
/// "splits_10m": [1.93, 3.05, ..., 10.42], "reaction_time": 0.18}]}]}; a racer that did not
/// finish has "finish_time": null and no splits, one that never pressed "reaction_time": null.
/// A replay adds "replay" (racers in the same shape) to its race.
std::string raceSimJson(int raceEvent, const std::vector<RaceSimRace>& races);

/// The same as plain lines for people.
std::string raceSimText(int raceEvent, const std::vector<RaceSimRace>& races);

}  // namespace game
