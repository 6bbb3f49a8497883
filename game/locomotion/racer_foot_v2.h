#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

namespace engine {
class BoxCollider;
class RigidBody;
}  // namespace engine

namespace game {

class PlayerAnimationV2;
class PlayerAttributes;

/// One foot of a runner, on the foot's collider. It counts the physics steps since its last
/// touchdown, and when the foot touches ground again turns the runner's power into a short
/// forward push, scaled by the length of the swing, the forward lean and the speed already
/// run; the same touchdown charges the runner's energy.
class RacerFootV2 : public engine::Cloneable<RacerFootV2> {
  public:
    /// Pushes of one touchdown, 1/90 s apart.
    static constexpr int PUSH_APPLICATIONS = 5;
    /// Swing-time range of the bonus (swing steps / turnoverFactor) and the lean floor.
    static constexpr float SWING_MIN = 0.065f;
    static constexpr float SWING_MAX = 0.12f;
    static constexpr float LEAN_MAGNITUDE_FLOOR = 0.375f;

    /// The foot's collider (the race makes it ignore its starting block). Template.
    engine::Ref<engine::BoxCollider> bc;
    /// The racer's rigid body. Template.
    engine::Ref<engine::RigidBody> rb;
    /// The racer's attributes, looked up at scene start.
    engine::Ref<PlayerAttributes> attributes;
    /// The racer's runner controller. Template.
    engine::Ref<PlayerAnimationV2> animation;
    /// Bonus of the current swing: 1 in the blocks, 0 right after a touchdown.
    float swingTimeBonus = 0.0f;
    /// The runner's lean range (-45 to 45).
    float zTiltMinAbs = 45.0f, zTiltMaxAbs = 45.0f;
    /// The runner's lean mapped to [0, 1], floored at 0.375.
    float leanMagnitude = 0.0f;
    /// A touchdown happened and no continuing ground contact has been reported since.
    bool touchDown = false;
    /// The foot touches ground.
    bool groundContact = false;
    /// Physics steps since the last touchdown.
    float swingFrames = 0.0f;
    /// The runner's power, this step.
    float power = 0.0f;
    float knee_dominance_powerModifier = 1.0f;
    /// The runner's horizontal speed, this step.
    float zSpeed = 0.0f;
    /// The racer's TRANSITION_PIVOT_SPEED: at this speed a push is worth nothing.
    float transitionPivotSpeed = 200.0f;
    float zSpeedOverTransitionPivotSpeed = 0.0f;
    /// (2 - turnover) × 150: the swing steps that make up one unit of swing time.
    float turnoverFactor = 150.0f;
    float torsoAngle_max = 355.0f;
    float torsoAngle = 0.0f;
    /// Factor on every push application.
    float forcePatch = 0.85f;
    /// Touchdowns that pushed so far (for the simulator's and tests' accounts).
    int touchdowns = 0;

    void start() override;
    void fixedUpdate() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionStay(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;

    /// The push of one touchdown worth `forceMagnitude`, along the running direction.
    engine::Routine applyForce(float forceMagnitude);
    /// The push a touchdown would start now (from the values copied this step).
    float touchdownForce() const;
    /// The swing bonus of a swing of `frames` steps with this foot's turnover factor.
    static float swingBonus(float frames, float turnoverFactor);

    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
