#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/race/race_event.h"

namespace engine {
struct World;
}

namespace game {

/// How the simulated player works its two leg controls.
enum class PlayerPolicy {
    Rhythm,  ///< a bot's press/release phases (difficulty 1) replayed as the player's inputs
    None,    ///< nothing pressed
    Both,    ///< both legs held from a reaction after the start on
};

/// "rhythm", "none", "both"; nullopt for anything else.
std::optional<PlayerPolicy> parsePlayerPolicy(const std::string& text);
const char* policyName(PlayerPolicy policy);

/// One race without the game's shell.
struct RunnerSimOptions {
    int raceEvent = RACE_EVENT_100M;
    /// Bots besides the player (the field holds at most eight racers).
    int bots = 0;
    /// Bot difficulty, at most 1.
    float difficulty = 1.0f;
    /// Seeds the world's random numbers: lanes, bot stats and reactions, running styles.
    std::uint32_t seed = 1;
    /// A player's racer runs (with `policy`); without one only bots run.
    bool withPlayer = true;
    PlayerPolicy policy = PlayerPolicy::Rhythm;
    /// Frame time of the fixed-step loop (the headless game's default).
    float frameDt = 1.0f / 60.0f;
    /// Seconds on the marks (the racers drop into their blocks) and in the set position.
    float marksSeconds = 1.5f;
    float setSeconds = 1.0f;
    /// Race seconds after which racers still running count as not finished.
    float timeLimit = 90.0f;
    /// Seconds after the start after which a racer that never left its blocks is given up.
    float noStartLimit = 5.0f;
    /// Seconds the 'both' player waits after the start before holding both legs.
    float bothReaction = 0.15f;
    /// Called after every physics step from the marks on (for traces), with the race tick.
    std::function<void(int tick)> onStep;
};

/// What one racer did in a simulated race.
struct RunnerOutcome {
    /// "player" or "bot".
    std::string role;
    int lane = 0;
    /// Race seconds over the event distance along the lane's running line; none if it did not
    /// finish.
    std::optional<float> finishTime;
    /// Race tick at which it finished (-1: did not).
    int finishTick = -1;
    /// Highest horizontal speed and lowest energy until the finish (or the end).
    float topSpeed = 0.0f;
    float minEnergy = 100.0f;
    /// Energy at which the sweat started (-1: never).
    float sweatEnergy = -1.0f;
    /// Touchdowns that pushed, and how many of them came from the other foot than the one
    /// before.
    int touchdowns = 0;
    int alternations = 0;
    /// Physics steps with a foot on the ground, per foot, until the finish.
    int contactSteps[2] = {0, 0};
    /// Seconds between two touchdowns of the same foot, averaged.
    float meanStrideSeconds = 0.0f;
    /// On bends: the farthest outside (d - lane radius > 0) and inside (< 0) the racer was.
    float bendOutside = 0.0f;
    float bendInside = 0.0f;
    /// Bend exits and the largest sideways distance from the lane line right after one.
    int bendExits = 0;
    float exitOffset = 0.0f;
    /// Lowest and highest torso angle while running, and the last one.
    float torsoMin = 360.0f, torsoMax = 0.0f;
};

/// The outcome of one race.
struct SimRaceResult {
    std::uint32_t seed = 0;
    int raceEvent = RACE_EVENT_100M;
    /// Wall time of the whole race (set-up included) and of the racing alone (from the
    /// marks), milliseconds.
    double wallMs = 0.0;
    double raceWallMs = 0.0;
    /// Race seconds simulated from the start to the end.
    float simSeconds = 0.0f;
    int ticks = 0;
    std::vector<RunnerOutcome> racers;
};

/// A race without the game's shell, for sprint-sim, tests and benchmarks: the stadium, a
/// player's racer and bots from the racer template in their lanes and blocks, on the marks,
/// set, and go after fixed delays; every physics step drives the racers as the race loop
/// does (the player's controls, then each bot's decisions, each followed by readInput and
/// applyInput), and measures each racer along its lane's running line to the event distance.
class RunnerSim {
  public:
    explicit RunnerSim(const RunnerSimOptions& options);
    ~RunnerSim();
    RunnerSim(const RunnerSim&) = delete;
    RunnerSim& operator=(const RunnerSim&) = delete;

    /// Runs the race from the marks to its end and returns what happened.
    SimRaceResult run();

    /// Step by step: one frame of frameDt; false once the race is over.
    bool runFrame();
    /// The result so far.
    SimRaceResult result() const;

    engine::World& world();
    /// Field racers in set-up order (the player first).
    const std::vector<engine::Ref<engine::GameObject>>& racers() const;
    int raceStatus() const;
    int raceTick() const;
    float raceTime() const;

    /// Runs `race` races of `options` with seeds seed, seed + 1, ...
    static std::vector<SimRaceResult> runMany(RunnerSimOptions options, int races);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace game
