#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class PlayerAnimationV2;
class PlayerAttributes;
class RaceManager;

/// Runs a computer racer: writes its two leg controls for every race tick into the input
/// paths, from which the runner controller reads them as it reads a ghost's. Each leg
/// alternates between a press phase and a release phase on its own timer; speed, torso angle
/// and energy stretch or shorten the phases. At set-up it fits the racer's stats to the race
/// event and to the difficulty.
class Bot_AI : public engine::Cloneable<Bot_AI> {
  public:
    /// Timer units a race tick adds at the nominal rate.
    static constexpr float NOMINAL_TICK_RATE = 100.0f;

    /// Set by the race set-up before init.
    engine::Ref<RaceManager> raceManager;
    /// The bot's runner controller and attributes. Template.
    engine::Ref<PlayerAnimationV2> anim;
    engine::Ref<PlayerAttributes> att;
    /// The attributes' input paths (the same arrays).
    std::shared_ptr<std::vector<int>> leftInputPath, rightInputPath;
    /// The bot has reacted to the start, after reactionTime seconds of race time.
    bool reaction = false;
    float reactionTime = 0.0f;
    /// Lengths of a release phase and of a press phase, in timer units.
    float freeTicks = 0.0f;
    float downTicks = 0.0f;
    /// Each leg's timer within its phase, and the length of that phase.
    float ticksPassedLeft = 0.0f, ticksPassedRight = 0.0f;
    float frequencyLeft = 0.0f, frequencyRight = 0.0f;
    /// Each leg's control, 0 or 1.
    int inputLeft = 0, inputRight = 0;
    /// Timer units per race tick.
    float tickRate = NOMINAL_TICK_RATE;
    /// Below 1 the cadence slows (factor 2 - pace).
    float pace = 1.0f;
    /// Upright maintenance running has begun.
    bool maintenanceFlag = false;
    float difficulty = 1.0f;
    /// TURNOVER^0.01; all phase lengths carry the factor 2 - cadenceModifier.
    float cadenceModifier = 1.0f;
    /// The bot's own upright threshold, and the angle below which it freezes its lean.
    float torsoAngle_upright = 0.0f;
    float torsoAngle_back = 0.0f;
    /// The bot has risen upright once (top-speed phase).
    bool topEndFlag = false;
    /// The last check found the torso too far forward.
    bool forward = false;
    /// Speed ratio that sets tickRate.
    float zSpeedOverTransitionPivotSpeed = 1.0f;
    float modifierCapSpeed = 23.0f;
    /// 1.5 on a bend, else 1.
    float curveModifier = 1.0f;
    /// Energy below which the bot changes pace.
    float energyThreshold = 0.0f;
    /// The event's pace before any change, and the energy per race second a bot holding to
    /// its energy plan may spend (0: no plan).
    float basePace = 1.0f;
    float energyPlanDrain = 0.0f;
    float dTime = 0.011111111f;

    /// Race seconds since the start, for drivers without a race manager; unset: the race
    /// manager's raceTime (without either, race ticks / 100).
    std::function<float()> raceClock;

    /// Fits the racer to `difficulty` (at most 1) and the race event, and arms the phases.
    void init(float difficulty);
    /// The phase timers and pacing of init alone: the racer's stats and runner are left as
    /// they are (a player's rhythm taken from a bot's phases).
    void initPhases(float difficulty);
    /// The event's pace, upright thresholds and energy threshold, and its stat changes.
    void setSpecialAttributes();
    /// One race tick: react, adjust the stride, advance both legs' timers, write the paths.
    void runAI(int tick);
    /// Stretches or shortens the phases by speed, torso angle and energy.
    void adjustStride();

    void remapRefs(const engine::RefRemap& remap) override;

  private:
    void setUp(float difficulty, bool fitRacer);
    float raceTime(int tick) const;
    void resetMaintenancePhases();
    /// Pace from the energy left against the plan: eased while short of it, the kick of
    /// energyThreshold otherwise.
    void followEnergyPlan();

    bool fitRacer_ = true;  // init (true) or initPhases (false)
    int tick_ = 0;          // the race tick being run
};

}  // namespace game
