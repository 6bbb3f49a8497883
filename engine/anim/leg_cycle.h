#pragma once

#include "engine/anim/pose.h"
#include "engine/anim/running_style.h"

namespace engine {

/// What one leg's cycle sees in a step.
struct LegCycleInput {
    bool held = false;        ///< this leg's control
    bool otherHeld = false;   ///< the other leg's control
    float limbSpeed = 1.0f;   ///< tempo: every timing is divided by it
    float horizSpeed = 0.0f;  ///< speed / 28: lengthens or shortens the stance
    float setWeight = 0.0f;   ///< weight of the set position (0..1)
    float launch = 0.0f;      ///< push-off blend (0..1): the stance sweeps further back
    float setZ = 0.0f;        ///< this foot's place in the blocks...
    float setPitch = 0.0f;    ///< ...and its pitch there
};

/// The cycle of one leg, as a sprinter's: held, the knee drives forward and up (foot clear
/// of the ground); released, the foot strikes down under the body, is planted and swept back
/// for the stance time, then toes off and trails behind, off the ground, until the next press.
/// With both controls released for longer than a rhythm's gap the leg stays down (or comes
/// back down): double support.
/// A leg left trailing while the other knee is held up for long comes down to stand on.
/// A pure state machine: the same inputs give the same plan.
class LegCycle {
  public:
    /// A standing foot at `x` across the body.
    explicit LegCycle(float x = 0.0f);

    /// Advances by dt (0: recomputes the plan without advancing) with the leg's blended shape.
    void step(const LegCycleInput& in, const LegShape& shape, const RunningStyle& timing, float dt);
    /// The other leg left the blocks or started a swing: a foot standing (or in the blocks)
    /// starts its stance sweep, lasting `seconds`.
    void pushOff(float seconds);

    const FootPlan& plan() const { return plan_; }
    FootPhase phase() const { return plan_.phase; }
    /// Planned length of the current stance (seconds).
    float stanceDuration() const { return stanceDuration_; }

    /// Stance length for a touchdown at this speed and tempo.
    static float stanceTime(const RunningStyle& style, const LegShape& shape, float horizSpeed,
                            float limbSpeed, float launch);

  private:
    void enter(FootPhase phase);

    FootPlan plan_;
    // Where the current phase started (the foot's plan at that moment).
    float startZ_ = 0.0f;
    float startClearance_ = 0.0f;
    float startPitch_ = 0.0f;
    float progress_ = 0.0f;  // 0..1 through Swing, Strike, Trail, Recover
    float stanceDuration_ = 0.0f;
    float bothReleasedTime_ = 0.0f;  // seconds neither control has been held
};

}  // namespace engine
