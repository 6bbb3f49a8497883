/*
 * Turns ground contacts of a runner's foot into short series of forward pushes and energy charges.
 * The physics step copies the runner's power, speed and torso angle and lengthens the swing; a
 * touchdown then works with the copies of the latest step in Run mode. Entering contact starts the
 * pushes and resets the swing, and continued contact lets the swing count run again.
 */
#include "game/locomotion/racer_foot_v2.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math3d.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/racer/player_attributes.h"

namespace game {
namespace {

bool isGround(const engine::Collision& c) {
    return c.otherTag.starts_with("Ground");
}

}  // namespace

// With a turnoverFactor of 150 the bonus grows between 9.75 and 18 steps: 9 steps give 0.06,
// raised to 0.065, and 20 give 0.133, cut to 0.12.
float RacerFootV2::swingBonus(float frames, float turnoverFactor) {
    float b = frames / turnoverFactor;
    if (b <= SWING_MIN) {
        b = SWING_MIN;
    } else if (b > SWING_MAX) {
        b = SWING_MAX;
    }
    // b⁴ × 10⁶ / 90: from about 0.198 (b = 0.065) to about 2.304 (b = 0.12).
    return ((std::pow(b, 3.0f) * 1000000.0f) * 0.011111111f) * b;
}

void RacerFootV2::start() {
    attributes = object().getComponentInParent<PlayerAttributes>();
    knee_dominance_powerModifier = 1.0f;
    swingFrames = 0.0f;
    if (attributes) {
        transitionPivotSpeed = attributes->TRANSITION_PIVOT_SPEED;
    }
    zTiltMinAbs = zTiltMaxAbs = 45.0f;
    if (animation) {
        turnoverFactor = (2.0f - animation->turnover) * 150.0f;
        torsoAngle_max = animation->torsoAngle_max;
    }
    forcePatch = 0.85f;
}

void RacerFootV2::fixedUpdate() {
    if (!animation) {
        return;
    }
    const PlayerAnimationV2& runner = *animation;
    if (runner.mode == PlayerAnimationV2::Set) {
        swingTimeBonus = 1.0f;
        return;
    }
    if (runner.mode != PlayerAnimationV2::Run) {
        return;
    }
    power = runner.power;
    leanMagnitude = (runner.zTilt + zTiltMinAbs) / (zTiltMinAbs + zTiltMaxAbs);
    torsoAngle = runner.torsoAngle;
    zSpeed = runner.speedHoriz;
    zSpeedOverTransitionPivotSpeed = std::min(zSpeed / transitionPivotSpeed, 1.0f);
    if (leanMagnitude < LEAN_MAGNITUDE_FLOOR) {
        leanMagnitude = LEAN_MAGNITUDE_FLOOR;
    }
    // touchDown holds the count at zero until onCollisionStay reports continued contact, so later
    // steps of the stance count towards the swing too.
    if (touchDown) {
        return;
    }
    swingFrames += 1.0f;
    swingTimeBonus = swingBonus(swingFrames, turnoverFactor);
}

// At full torso angle and speed 10, t is 1 × 0.75 × 12 = 9. From speed 40 on the speed factor is
// zero or less, so t stays at its floor of 1.
float RacerFootV2::touchdownForce() const {
    const float r = torsoAngle / torsoAngle_max;
    float t = std::pow(r, 3.0f) * (zSpeed / -40.0f + 1.0f) * 12.0f;
    if (t <= 1.0f) {
        t = 1.0f;
    } else if (t > 12.0f) {
        t = 12.0f;
    }
    return swingTimeBonus *
           (t * (knee_dominance_powerModifier * (power * (1.0f - zSpeedOverTransitionPivotSpeed))));
}

void RacerFootV2::onCollisionEnter(const engine::Collision& collision) {
    if (!animation || animation->mode != PlayerAnimationV2::Run || !isGround(collision)) {
        return;
    }
    touchDown = true;
    ++touchdowns;
    // Force and energy both use swingTimeBonus, so they come before the reset below; after it the
    // push would be zero.
    startRoutine(applyForce(touchdownForce()));
    animation->updateEnergy(zSpeed, swingTimeBonus);
    swingTimeBonus = 0.0f;
    swingFrames = 0.0f;
}

void RacerFootV2::onCollisionStay(const engine::Collision& collision) {
    if (!isGround(collision)) {
        return;
    }
    groundContact = true;
    if (animation && animation->mode == PlayerAnimationV2::Run) {
        touchDown = false;
    }
}

void RacerFootV2::onCollisionExit(const engine::Collision& collision) {
    if (isGround(collision)) {
        groundContact = false;
    }
}

engine::Routine RacerFootV2::applyForce(float forceMagnitude) {
    for (int i = 0; i < PUSH_APPLICATIONS; ++i) {
        if (rb && animation) {
            // The direction is read anew for each push, so the series follows a turn of the gyro,
            // while the magnitude stays that of the touchdown.
            const engine::Ref<engine::GameObject> gyro = animation->gyro;
            const glm::vec3 forward = gyro ? gyro->transform().forward() : engine::VEC_FORWARD;
            rb->addForce(forward * forcePatch * forceMagnitude);
        }
        co_await engine::seconds(PlayerAnimationV2::D_TIME);
    }
}

void RacerFootV2::remapRefs(const engine::RefRemap& remap) {
    remap.remap(bc);
    remap.remap(rb);
    remap.remap(attributes);
    remap.remap(animation);
}

}  // namespace game
