/*
 * Drives one runner from its two leg controls. After init has copied the racer's stats, readInput
 * fetches the controls for a race tick and applyInput acts on them: the first press moves the
 * runner from Set to Run, a later call starts the launch. In parallel, fixedUpdate measures the
 * speed and derives lean, animation layer weights, friction, available power and a limit on
 * acceleration from it. Energy spent in updateEnergy feeds back into limb speed and power. Both
 * input and physics steps share mode, the input flags, leanWeight and cruiseWeight.
 */
#include "game/locomotion/player_animation_v2.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/euler_parts.h"
#include "engine/core/math3d.h"
#include "engine/core/services.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time/time.h"
#include "game/creator/article_renderer.h"
#include "game/locomotion/energy_meter_controller.h"
#include "game/locomotion/orientation_controller.h"
#include "game/locomotion/racer_foot_v2.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/shell/global_controller.h"

namespace game {
namespace {

// The smaller of two values the way the game's rules mean it: when `a` is not a number
// (0 × 313 / 0 before the first torso reading), the bound wins, so no NaN ever sticks.
float minOf(float a, float b) {
    return a < b ? a : b;
}
float maxOf(float a, float b) {
    return a > b ? a : b;
}

/// Forces of the launch: forward per unit of launch power, and its upward share.
constexpr float LAUNCH_FORCE = 27.489f;
constexpr float LAUNCH_UP = 0.35f;
constexpr float NON_LEAD_LAUNCH = 0.2f;
constexpr int LAUNCH_PUSHES = 12;
constexpr int LAUNCH_HOLD_STEPS = 10;

}  // namespace

// Needs the attributes to be filled in first, because the stats are copied here and later changes
// to them have no effect until the next call. Without attributes it returns before any stat or
// threshold is set.
void PlayerAnimationV2::init(int /*raceEvent*/) {
    if (globalController && globalController->raceManager) {
        raceManager = globalController->raceManager;
    }
    PlayerAttributes* a = attributes.get();
    if (a == nullptr) {
        return;
    }
    pathLength = a->pathLength;
    velMagPath = a->velMagPath;
    velPathY = a->velPathY;
    posPathY = a->posPathY;
    posPathZ = a->posPathZ;

    maxPower = a->POWER;
    turnover = a->TURNOVER;
    quickness_base = a->QUICKNESS;
    fitness = a->FITNESS;
    knee_dominance = a->KNEE_DOMINANCE;
    launch_power = a->LAUNCH_POWER;
    curve_power = a->CURVE_POWER;
    cruise = a->CRUISE;
    leadLeg = a->leadLeg;
    if (animator) {
        animator->setInt("leadLeg", leadLeg);
    }
    // The racer's right-side arm speeds are not used: both arms take the left ones.
    armFlexL = a->armSpeedFlexL;
    armExtendL = a->armSpeedExtendL;
    armFlexR = a->armSpeedFlexL;
    armExtendR = a->armSpeedExtendL;

    // The second factor is (1.5 - cruise)^0.25, so a strong cruiser accelerates less: with
    // knee_dominance 1, cruise 0.5 gives 1 and a higher cruise gives less. cruise must not exceed
    // 1.5, or the root of a negative number is taken. applySpeedModifiers uses the result as its
    // limit on acceleration.
    driveModifier = std::pow(knee_dominance, 1.2f) * std::pow(2.0f - (cruise + 0.5f), 0.25f);
    torsoAngle_max = 355.0f;
    leanThreshold = knee_dominance * 0.825f;
    // The exponent 0.01 keeps this close to 320 degrees whatever the stat: knee_dominance 1 gives
    // 320, 1.2 gives about 320.6.
    torsoAngle_upright = std::pow(knee_dominance, 0.01f) * 320.0f;
    energyBurnoutThreshold = 20.0f;
    energyCost_base = 48.0f;
    energyBurnoutMod = 1.0f;

    if (object().tag().starts_with("Player")) {
        if (hudIndicatorRenderer && hudIndicatorMat_player) {
            hudIndicatorRenderer->material = hudIndicatorMat_player;
        }
        if (raceManager && raceManager->viewMode == RaceManager::VIEW_MODE_LIVE) {
            canFalseStart = true;
        }
    } else {
        if (hudIndicatorRenderer && hudIndicatorMat_nonPlayer) {
            hudIndicatorRenderer->material = hudIndicatorMat_nonPlayer;
        }
        canFalseStart = false;
    }
    quicknessMod = 1.0f;
    powerMod = 1.0f;
    leanLock = false;
}

// A foot whose script is missing counts as off the ground, here and in bothFeetOnGround.
bool PlayerAnimationV2::anyFootOnGround() const {
    return (rightFootScript && rightFootScript->groundContact) ||
           (leftFootScript && leftFootScript->groundContact);
}

bool PlayerAnimationV2::bothFeetOnGround() const {
    return rightFootScript && rightFootScript->groundContact && leftFootScript &&
           leftFootScript->groundContact;
}

// Looks the parameter ids up by name once per animator and again when the animator reference
// changes, so the per-step setters avoid name lookups. Returns null and leaves id untouched when
// there is no animator, which turns setBool and setFloat into no-ops.
engine::Animator* PlayerAnimationV2::animatorFor(Param param, engine::AnimatorParameterId& id) {
    // Indexed by Param, so the order must match the enum; a swapped pair would write values to the
    // wrong parameter.
    static constexpr std::array<const char*, PARAM_COUNT> NAMES = {
        "groundContact", "upInSet",    "onCurve", "limbSpeed", "armFlexL", "armExtendL", "armFlexR",
        "armExtendR",    "horizSpeed", "input",   "right",     "left",     "launch"};
    engine::Animator* a = animator.get();
    if (a == nullptr) {
        return nullptr;
    }
    if (!(idsAnimator_ == animator)) {
        idsAnimator_ = animator;
        for (std::size_t i = 0; i < PARAM_COUNT; ++i) {
            ids_[i] = a->parameterId(NAMES[i]);
        }
    }
    id = ids_[static_cast<std::size_t>(param)];
    return a;
}

void PlayerAnimationV2::setBool(Param param, bool value) {
    engine::AnimatorParameterId id;
    if (engine::Animator* a = animatorFor(param, id)) {
        a->setBool(id, value);
    }
}

void PlayerAnimationV2::setFloat(Param param, float value) {
    engine::AnimatorParameterId id;
    if (engine::Animator* a = animatorFor(param, id)) {
        a->setFloat(id, value);
    }
}

// The order matters. The speed is measured first because the later steps use it, the lean is
// updated before the layer weights that depend on it, and speedHoriz_lastFrame is overwritten at
// the end because the layer weights and the speed limit compare against the previous step.
void PlayerAnimationV2::fixedUpdate() {
    setBool(Param::GroundContact, anyFootOnGround());
    dTime = D_TIME;
    if (rb) {
        const glm::vec3 v = rb->velocity();
        speedHoriz = std::sqrt(v.x * v.x + 0.0f + v.z * v.z);
    }
    if (mode == Set) {
        setPositionMode();
    } else if (mode == Run) {
        runMode();
    }
    adjustRotation();
    updateLayerWeights();
    applyFriction();
    applyPowerModifiers();
    applySpeedModifiers();
    speedHoriz_lastFrame = speedHoriz;
}

void PlayerAnimationV2::setPositionMode() {
    setBool(Param::UpInSet, upInSet);
    setPositionWeight = 1.0f;
    runWeight = 0.0f;
}

void PlayerAnimationV2::runMode() {
    // Bends exist only in the 200m and 400m.
    if (raceManager && raceManager->raceEvent > RaceManager::RACE_EVENT_100M && oc) {
        // After the finish the lane is no longer enforced, but the segment last classified still
        // decides onCurve.
        if (!finished) {
            oc->updateOrientation(true);
        }
        const bool curve = oc->trackSegment == OrientationController::SEGMENT_BEND_1 ||
                           oc->trackSegment == OrientationController::SEGMENT_BEND_2;
        if (curve != onCurve) {
            onCurve = curve;
            setBool(Param::OnCurve, onCurve);
        }
    }
    if (root) {
        // Read before adjustRotation pitches the root, so the layer weights and the power of this
        // step use the angle from before this step's lean.
        torsoAngle = engine::eulerX(root->transform().rotation());
    }

    // Limb speed follows running speed between 1 and 1.35 times the base: up to speed 4 the base
    // applies, speed 5 gives 1.25 times, and from 5.4 on the upper bound holds.
    float q = quickness_base * speedHoriz * 0.25f;
    if (q <= quickness_base) {
        q = quickness_base;
    } else if (q > 1.35f * quickness_base) {
        q = 1.35f * quickness_base;
    }
    // Fatigue slows the limbs mildly: at energy 35 the factor is 0.5^0.075, about 0.95. At energy
    // 0 it is 0, and the floor of 0.95 below keeps the limbs moving.
    if (energy < 70.0f) {
        q = q * std::pow(energy / 70.0f, 0.075f);
    }
    if (q < 0.95f) {
        q = 0.95f;
    }
    quickness = q;

    const float limbSpeed = q * quicknessMod;
    setFloat(Param::LimbSpeed, limbSpeed);
    setFloat(Param::ArmFlexL, limbSpeed * armFlexL);
    setFloat(Param::ArmExtendL, limbSpeed * armExtendL);
    setFloat(Param::ArmFlexR, limbSpeed * armFlexR);
    setFloat(Param::ArmExtendR, limbSpeed * armExtendR);

    // The set pose fades out and the run fades in by the same step, so a quick racer blends out of
    // the blocks sooner.
    const float c = transitionSpeed * quickness_base * dTime;
    if (setPositionWeight < 0.0f) {
        setPositionWeight = 0.0f;
    } else {
        setPositionWeight = setPositionWeight - c;
    }
    runWeight = minOf(runWeight + c, 1.0f);
}

// Keeps three things in step: leanWeight, which blends the animation, the pitch of the root, and
// zTilt, the running total of that pitch. A change to the pitch without the same change to zTilt
// would make the limits at the end wrong.
void PlayerAnimationV2::adjustRotation() {
    if (!leans) {
        return;
    }
    engine::Transform* r = root ? &root->transform() : nullptr;
    auto pitch = [r](float degrees) {
        if (r != nullptr) {
            r->rotate(engine::VEC_RIGHT, degrees, engine::Space::Self);
        }
    };
    // The lean already builds up while waiting in the set position, so the run begins with part of
    // it.
    if (mode == Set) {
        leanWeight += dTime * 0.5f;
    }
    // From 0, one held control fills leanWeight in 104 steps and both in 52; releasing both
    // empties it from 1 in about 50. leanLock freezes the weight and the tilt.
    if (mode == Run && !leanLock) {
        // Right, then left: holding both leans twice as fast.
        for (bool held : {rightInput, leftInput}) {
            if (held) {
                leanWeight += 0.009666667f;
                pitch(LEAN_FORWARD_STEP);
                zTilt += LEAN_FORWARD_STEP;
            }
        }
        if (!rightInput && !leftInput) {
            leanWeight -= 0.02f;
            pitch(-LEAN_BACK_STEP);
            zTilt -= LEAN_BACK_STEP;
        }
    }
    if (leanWeight <= 0.0f) {
        leanWeight = 0.0f;
    }
    if (leanWeight > 1.0f) {
        leanWeight = 1.0f;
    }
    // Only the excess is pitched back: one degree over the limit turns the root back by one
    // degree, so pitch and zTilt agree again.
    if (zTilt > Z_TILT_LIMIT) {
        pitch(-(zTilt - Z_TILT_LIMIT));
        zTilt = Z_TILT_LIMIT;
    }
    if (zTilt < -Z_TILT_LIMIT) {
        pitch(-Z_TILT_LIMIT - zTilt);
        zTilt = -Z_TILT_LIMIT;
    }
}

void PlayerAnimationV2::updateLayerWeights() {
    const float pivot = attributes ? attributes->TRANSITION_PIVOT_SPEED : 200.0f;
    // The drive share of the lean shrinks with speed. With a pivot speed of 200 the divisor is
    // -28.5, so at speed 14.25 half of leanWeight counts and at 28.5 none; 0.8 is the ceiling.
    driveWeight = minOf(leanWeight * (speedHoriz / (pivot * -0.1425f) + 1.0f), 0.8f);

    // Speeding up drains the cruise weight, while holding or losing speed above 15 builds it at
    // the racer's cruise rate. Between these cases it stays as it is.
    if (speedHoriz > speedHoriz_lastFrame) {
        cruiseWeight = maxOf(cruiseWeight - 0.7f * dTime, 0.0f);
    } else if (speedHoriz > 15.0f) {
        cruiseWeight += cruise * dTime;
    }
    // Applied to the stored weight, so it compounds: at speed 5 the weight halves in each step and
    // soon vanishes.
    if (speedHoriz < 10.0f) {
        cruiseWeight = speedHoriz / 10.0f * cruiseWeight;
    }
    // This also compounds. At 313 degrees it changes nothing, a larger angle wears the weight down
    // (326 gives a factor of about 0.96), and a smaller one raises it towards 1.
    cruiseWeight = minOf(cruiseWeight * 313.0f / torsoAngle, 1.0f);

    if (animator) {
        engine::Animator& a = *animator;
        // Splits runWeight in two, so a drive layer and its non-drive counterpart together weigh
        // runWeight. The layer numbers below depend on the order of the animator's layers.
        const float nonDrive = runWeight * (1.0f - driveWeight);
        const float drive = runWeight * driveWeight;
        a.setLayerWeight(1, cruiseWeight * runWeight);
        a.setLayerWeight(2, setPositionWeight);
        a.setLayerWeight(3, runWeight * (1.0f - leanWeight));
        a.setLayerWeight(4, runWeight * leanWeight);
        a.setLayerWeight(5, nonDrive);
        a.setLayerWeight(6, nonDrive);
        a.setLayerWeight(7, drive);
        a.setLayerWeight(8, drive);
        a.setLayerWeight(9, nonDrive);
        a.setLayerWeight(10, nonDrive);
        a.setLayerWeight(11, drive);
        a.setLayerWeight(12, drive);
    }
    setFloat(Param::HorizSpeed, speedHoriz / HORIZ_SPEED_SCALE);
}

// The force points against the gyro's heading, not against the actual velocity, and grows linearly
// with the horizontal speed. It is calculated in the air too, but applied with a foot on the
// ground.
void PlayerAnimationV2::applyFriction() {
    const glm::vec3 forward = gyro ? gyro->transform().forward() : engine::VEC_FORWARD;
    friction = -(forward * speedHoriz * frictionMagnitude);
    if (anyFootOnGround() && rb) {
        rb->addForce(friction);
    }
}

void PlayerAnimationV2::applyPowerModifiers() {
    float p = maxPower;
    // With both feet down the runner has a fifth of its power.
    if (bothFeetOnGround()) {
        p = p * 0.2f;
    }
    float m = 1.0f;  // always the factor applied last
    const float lambda = rightFootScript ? rightFootScript->leanMagnitude : 0.0f;
    if (lambda > leanThreshold) {
        // The eighth power makes overstepping the lean threshold costly: 10% above it leaves about
        // 47% of the power.
        m = std::pow(leanThreshold / lambda, 8.0f);
        p = p * m;
    }
    if (torsoAngle < torsoAngle_upright) {
        // A gentler, squared penalty: 304 degrees against an upright angle of 320 leaves about
        // 90%.
        m = std::pow(torsoAngle / torsoAngle_upright, 2.0f);
        p = p * m;
    }
    if (onCurve) {
        m = curve_power * 0.925f;
        p = p * m;
    }
    if (energy < 80.0f) {
        float e = energy;
        // Below the burnout threshold the real energy is replaced by 50 × energyBurnoutMod. That
        // factor starts at 1 and drifts towards 0.5, faster at high speed, so the value used sinks
        // from 50 towards 25. init sets it back to 1.
        if (energy < energyBurnoutThreshold) {
            const float g = std::clamp(dTime * (speedHoriz / 27.0f * 0.25f), 0.0f, 1.0f);
            energyBurnoutMod += (0.5f - energyBurnoutMod) * g;
            e = energyBurnoutMod * 50.0f;
        }
        // The last factor acts twice: once above, once here.
        p = p * std::pow(m * e / 80.0f, 0.95f);
    }
    power = p * powerMod;
}

void PlayerAnimationV2::applySpeedModifiers() {
    if (!rb) {
        return;
    }
    glm::vec3 v = rb->velocity();
    const glm::vec3 forward = gyro ? gyro->transform().forward() : engine::VEC_FORWARD;
    // No motion against the running direction along the track's long axis.
    if ((forward.z > 0.0f && v.z < 0.0f) || (forward.z <= 0.0f && v.z > 0.0f)) {
        v.z = 0.0f;
    }
    // Limits the speed gained in one step. With driveModifier 1 and a previous speed of 10 the cap
    // is 10.5, so a speed of 12 is scaled down to 10.5 with its direction kept.
    const float cap = driveModifier * 0.5f + speedHoriz_lastFrame;
    const float horizontal2 = v.x * v.x + v.z * v.z;
    // The second test uses the velocity after the z cut above, which may already have brought it
    // under the cap; it also rules out a division by zero.
    if (speedHoriz > cap && horizontal2 > cap * cap) {
        const float scale = cap / std::sqrt(horizontal2);
        v.x *= scale;
        v.z *= scale;
    }
    // Limits rising only; falling speed is untouched.
    v.y = minOf(v.y, maxUpSpeed);
    rb->setVelocity(v);
}

// Failures, such as a missing input layer or a tick outside the recorded path, are logged and do
// not stop the race; a control not yet read keeps its previous value.
void PlayerAnimationV2::readInput(int tick) {
    try {
        const std::string& tag = object().tag();
        if (tag == "Player") {
            const engine::Input* input = services().input;
            if (input == nullptr) {
                throw std::runtime_error("no input layer");
            }
            rightInput = input->getVirtualButton("R");
            leftInput = input->getVirtualButton("L");
        } else if (tag == "Ghost" || tag == "Bot") {
            // Past the end of the path the last controls stay in force.
            if (tick < pathLength) {
                if (!attributes || !attributes->rightInputPath || !attributes->leftInputPath) {
                    throw std::runtime_error("no input paths");
                }
                const auto at = static_cast<std::size_t>(tick);
                rightInput = attributes->rightInputPath->at(at) == 1;
                leftInput = attributes->leftInputPath->at(at) == 1;
            }
        }
    } catch (const std::exception& e) {
        if (engine::Log* log = services().log) {
            log->error("{}", e.what());
        }
    }
}

// Expects readInput to have run for the same tick. The press that leaves Set returns at once, so
// the launch starts on a later call with a control held.
void PlayerAnimationV2::applyInput(int tick) {
    if (mode == Set) {
        if (rightInput || leftInput) {
            mode = Run;
            // A first press on tick 0 or 1 counts as a false start.
            if (tick <= 1 && canFalseStart && falseStartHook) {
                falseStartHook();
            }
        }
        return;
    }
    if (mode != Run) {
        return;
    }
    setBool(Param::Input, rightInput || leftInput);
    setBool(Param::Right, rightInput);
    // launchFlag allows one launch. The right control is tested first, so with both held the right
    // leg decides whether it is a lead-leg launch.
    if (rightInput && !launchFlag) {
        launchFlag = true;
        startRoutine(launch(leadLeg == 1));
    }
    setBool(Param::Left, leftInput);
    if (leftInput && !launchFlag) {
        launchFlag = true;
        startRoutine(launch(leadLeg == 0));
    }
}

// Runs as a routine alongside the physics: 12 pushes one step apart, then 10 steps in which the
// animation flag stays set without any force. Pushing with the other leg gives a fifth of the
// force.
engine::Routine PlayerAnimationV2::launch(bool leadLegLaunch) {
    if (blockLaunchHook && attributes) {
        blockLaunchHook(attributes->lane);
    }
    setBool(Param::Launch, true);
    cruiseWeight = 0.0f;
    float P = launch_power * LAUNCH_FORCE;
    if (!leadLegLaunch) {
        P = P * NON_LEAD_LAUNCH;
    }
    // launch_power enters twice in the upward part, here and in P, so lift grows with its square:
    // 1 gives about 9.6 upward, 2 about 38.5.
    const glm::vec3 U = engine::VEC_UP * launch_power * LAUNCH_UP;
    for (int i = 0; i < LAUNCH_PUSHES; ++i) {
        if (rb) {
            // Read anew for each push, so the launch follows a turning runner.
            const glm::vec3 forward = gyro ? gyro->transform().forward() : engine::VEC_FORWARD;
            rb->addForce(P * (forward + U));
        }
        co_await engine::seconds(D_TIME);
    }
    for (int i = 0; i < LAUNCH_HOLD_STEPS; ++i) {
        co_await engine::seconds(D_TIME);
    }
    setBool(Param::Launch, false);
}

void PlayerAnimationV2::updateEnergy(float speed, float swingTimeBonus) {
    // With fitness 1, no swing bonus and no cruise weight, speed 27 costs 2 × energyCost_base ×
    // dTime. Halving the speed cuts that to about 18%, a swing bonus of 2.0736 halves it, and a
    // full cruise weight takes off a third.
    float cost = (2.0f - fitness) *
                 ((swingTimeBonus / -2.0736f + 1.0f + 1.0f) *
                  (std::pow(speed / 27.0f, 2.5f) * (energyCost_base * dTime))) *
                 (cruiseWeight / -3.0f + 1.0f) * contactCostScale;
    // The floor makes any call cost something, even when standing still.
    cost = maxOf(cost, 0.1f);
    energy = maxOf(energy - cost, 0.0f);
    if (emc) {
        emc->adjustForEnergyLevel(energy);
    }
}

// Sets the heading at once and keeps the other two angles. The gyro is turned as well because
// friction, launch and the speed limit take their forward direction from it.
void PlayerAnimationV2::turnTowardsY(float y) {
    engine::Transform& self = object().transform();
    const glm::vec3 e = engine::eulerXZ(self.rotation());
    // The physics world takes the new heading from the transform before its next step.
    self.setRotation(engine::euler(e.x, engine::wrapDegrees(y), e.z));
    if (gyro) {
        engine::Transform& g = gyro->transform();
        const glm::vec3 ge = engine::eulerXZ(g.rotation());
        g.setRotation(engine::euler(ge.x, engine::wrapDegrees(y), ge.z));
    }
}

engine::Routine PlayerAnimationV2::pop(float delay) {
    co_await engine::seconds(delay);
    hide();
}

// Works through the articles in order and stops at the first missing one, logging the error; those
// before it are already hidden.
void PlayerAnimationV2::hide() {
    try {
        if (!attributes) {
            throw std::runtime_error("no attributes");
        }
        const PlayerAttributes& a = *attributes;
        for (const engine::Ref<engine::GameObject>* article :
             {&a.smr_dummy, &a.smr_top, &a.smr_bottoms, &a.smr_shoes, &a.smr_socks, &a.smr_headband,
              &a.smr_sleeve}) {
            if (!*article) {
                throw std::runtime_error("a clothing article is missing");
            }
            hideArticle(**article);
        }
    } catch (const std::exception& e) {
        if (engine::Log* log = services().log) {
            log->error("{}", e.what());
        }
    }
}

void PlayerAnimationV2::hideArticle(engine::GameObject& article) {
    // An article is drawn by its article renderer's pieces on the bones, or by a plain
    // renderer on the article object itself.
    if (auto skinned = article.getComponent<ArticleRenderer>()) {
        skinned->setEnabled(false);
        for (int b = 0; b < engine::BONE_COUNT; ++b) {
            // A bone may have no piece for this article.
            if (auto piece = skinned->piece(static_cast<engine::Bone>(b))) {
                piece->setEnabled(false);
            }
        }
        return;
    }
    auto renderer = article.getComponent<engine::MeshRenderer>();
    if (!renderer) {
        throw std::runtime_error(article.name() + " has no renderer");
    }
    renderer->setEnabled(false);
}

// Remapping animator but not idsAnimator_ makes the two differ, so animatorFor looks the parameter
// ids up afresh for the new animator.
void PlayerAnimationV2::remapRefs(const engine::RefRemap& remap) {
    remap.remap(gyro);
    remap.remap(hudIndicatorT);
    remap.remap(hudIndicatorRenderer);
    remap.remap(marker);
    remap.remap(root);
    remap.remap(rb);
    remap.remap(animator);
    remap.remap(headT);
    remap.remap(rightFoot);
    remap.remap(leftFoot);
    remap.remap(attributes);
    remap.remap(oc);
    remap.remap(emc);
    remap.remap(rightFootScript);
    remap.remap(leftFootScript);
}

}  // namespace game
