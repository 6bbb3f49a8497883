#include "engine/anim/leg_cycle.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float PI = 3.14159265f;
// The swing lifts the foot a little more in mid-path than the straight line between its ends
// (the heel comes up under the body on its way to the knee drive).
constexpr float SWING_ARC = 0.05f;
// Coming back down from a trail takes longer than a strike: it is a step, not a drive.
constexpr float RECOVER_TIME_FACTOR = 1.5f;
// Weight of the set position above which a standing leg goes into the blocks.
constexpr float INTO_BLOCKS_WEIGHT = 0.5f;
// The shortest stance sweep (metres).
constexpr float MIN_SWEEP = 0.08f;
// Tempo and speed bounds: a stalled limb still moves, a wild value cannot freeze the cycle.
constexpr float MIN_LIMB_SPEED = 0.2f;
constexpr float MAX_LIMB_SPEED = 5.0f;

float mix(float a, float b, float t) {
    return a + (b - a) * t;
}
float easeOut(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}
float tempo(float limbSpeed) {
    return std::isfinite(limbSpeed) ? std::clamp(limbSpeed, MIN_LIMB_SPEED, MAX_LIMB_SPEED) : 1.0f;
}

}  // namespace

LegCycle::LegCycle(float x) {
    plan_.x = x;
}

float LegCycle::stanceTime(const RunningStyle& style, const LegShape& shape, float horizSpeed,
                           float limbSpeed, float launch) {
    const float hs = std::isfinite(horizSpeed) ? std::max(horizSpeed, 0.0f) : 0.0f;
    const float s = std::clamp(hs / style.topHorizSpeed, 0.0f, 1.0f);
    const float base = mix(style.stanceTimeStart, style.stanceTimeTop, s);
    return base * (RunningStyle::LIMB_SPEED_TOP / tempo(limbSpeed)) * shape.stanceScale *
           (1.0f + 0.3f * std::clamp(launch, 0.0f, 1.0f));
}

void LegCycle::enter(FootPhase phase) {
    startZ_ = plan_.z;
    startClearance_ = plan_.clearance;
    startPitch_ = plan_.pitch;
    progress_ = 0.0f;
    plan_.phase = phase;
    plan_.phaseTime = 0.0f;
}

void LegCycle::pushOff(float seconds) {
    if (plan_.phase != FootPhase::Stand && plan_.phase != FootPhase::Set)
        return;
    enter(FootPhase::Stance);
    plan_.clearance = 0.0f;
    stanceDuration_ = std::max(seconds, 0.0f);
}

void LegCycle::step(const LegCycleInput& in, const LegShape& shape, const RunningStyle& timing,
                    float dt) {
    const float rate = tempo(in.limbSpeed) * dt;
    const float setWeight = std::clamp(in.setWeight, 0.0f, 1.0f);

    // A gap between one control's release and the other's press is part of a rhythm; only a
    // longer one brings the feet down.
    if (in.held || in.otherHeld)
        bothReleasedTime_ = 0.0f;
    else
        bothReleasedTime_ += dt;

    // Phase changes the controls ask for.
    if (in.held) {
        if (plan_.phase != FootPhase::Swing)
            enter(FootPhase::Swing);
    } else {
        switch (plan_.phase) {
            case FootPhase::Swing:
                enter(FootPhase::Strike);
                break;
            case FootPhase::Trail:
                // The runner stopped driving, or the other knee is held up for long: come
                // down and stand rather than hang in the air.
                if (bothReleasedTime_ >= timing.recoverDelay ||
                    plan_.phaseTime * tempo(in.limbSpeed) >= timing.maxTrailTime)
                    enter(FootPhase::Recover);
                break;
            case FootPhase::Stand:
                if (setWeight > INTO_BLOCKS_WEIGHT)
                    enter(FootPhase::Set);
                break;
            case FootPhase::Stance:
                // The sweep has had its time (the touchdown step counts): toe off now, or stay
                // down once the runner has stopped driving. Half a step of slack absorbs the
                // float sums.
                if (dt > 0.0f && plan_.phaseTime + 0.5f * dt >= stanceDuration_)
                    enter(bothReleasedTime_ >= timing.recoverDelay ? FootPhase::Stand
                                                                   : FootPhase::Trail);
                break;
            default:
                break;
        }
    }
    plan_.phaseTime += dt;

    switch (plan_.phase) {
        case FootPhase::Stand:
            plan_.clearance = 0.0f;
            plan_.pitch = 0.0f;
            break;
        case FootPhase::Set:
            plan_.z = mix(startZ_, in.setZ, setWeight);
            plan_.pitch = mix(0.0f, in.setPitch, setWeight);
            plan_.clearance = 0.0f;
            if (setWeight <= 0.0f) {
                plan_.pitch = 0.0f;
                enter(FootPhase::Stand);
            }
            break;
        case FootPhase::Swing: {
            progress_ = std::min(1.0f, progress_ + rate / timing.driveTime);
            const float p = progress_;
            plan_.z = mix(startZ_, shape.driveZ, smooth(p));
            plan_.clearance = mix(startClearance_, shape.driveClearance, easeOut(p)) +
                              SWING_ARC * std::sin(PI * p);
            plan_.pitch = mix(startPitch_, shape.drivePitch, p);
            break;
        }
        case FootPhase::Strike:
        case FootPhase::Recover: {
            const float time = plan_.phase == FootPhase::Strike
                                   ? timing.strikeTime
                                   : timing.strikeTime * RECOVER_TIME_FACTOR;
            const float landZ = plan_.phase == FootPhase::Strike
                                    ? shape.touchdownZ
                                    : 0.5f * (shape.touchdownZ + shape.toeOffZ);
            progress_ = std::min(1.0f, progress_ + rate / time);
            const float p = progress_;
            plan_.z = mix(startZ_, landZ, easeOut(p));
            plan_.clearance = startClearance_ * (1.0f - p * p);
            plan_.pitch = mix(startPitch_, 0.0f, p);
            if (p >= 1.0f) {
                const bool strike = plan_.phase == FootPhase::Strike;
                plan_.clearance = 0.0f;
                plan_.pitch = 0.0f;
                enter(strike ? FootPhase::Stance : FootPhase::Stand);
                stanceDuration_ = stanceTime(timing, shape, in.horizSpeed, in.limbSpeed, in.launch);
            }
            break;
        }
        case FootPhase::Stance: {
            // A stance always sweeps back, also from a foot already far behind (the rear block).
            const float toeOff = std::min(
                mix(shape.toeOffZ, timing.launchToeOffZ, std::clamp(in.launch, 0.0f, 1.0f)),
                startZ_ - MIN_SWEEP);
            const float t =
                stanceDuration_ > 0.0f ? std::min(1.0f, plan_.phaseTime / stanceDuration_) : 1.0f;
            plan_.z = mix(startZ_, toeOff, t);
            plan_.clearance = 0.0f;
            plan_.pitch = 0.0f;
            break;
        }
        case FootPhase::Trail: {
            progress_ = std::min(1.0f, progress_ + rate / timing.trailTime);
            const float p = progress_;
            plan_.z = mix(startZ_, shape.trailZ, p);
            plan_.clearance = mix(startClearance_, shape.trailClearance, easeOut(p));
            plan_.pitch = mix(startPitch_, shape.trailPitch, p);
            break;
        }
    }
}

}  // namespace engine
