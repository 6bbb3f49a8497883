#include "engine/anim/runner_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/anim/leg_cycle.h"
#include "engine/core/math3d.h"

namespace engine {

namespace {

// Parameter indices, in the order the constructor declares them.
enum Param : int {
    P_LEAD_LEG,
    P_GROUND_CONTACT,
    P_UP_IN_SET,
    P_ON_CURVE,
    P_LIMB_SPEED,
    P_ARM_FLEX_L,
    P_ARM_EXTEND_L,
    P_ARM_FLEX_R,
    P_ARM_EXTEND_R,
    P_HORIZ_SPEED,
    P_INPUT,
    P_RIGHT,
    P_LEFT,
    P_LAUNCH,
    P_COUNT
};

// Seconds for the hips to rise from "marks" to "set", and to roll into or out of a bend.
constexpr float UP_IN_SET_TIME = 0.4f;
constexpr float CURVE_ROLL_TIME = 0.3f;

class RunnerState : public AnimatorControllerState {
  public:
    explicit RunnerState(float feetApart) : legs{LegCycle(feetApart), LegCycle(-feetApart)} {}
    std::unique_ptr<AnimatorControllerState> clone() const override {
        return std::make_unique<RunnerState>(*this);
    }

    std::array<LegCycle, 2> legs;
    std::array<bool, 2> wasHeld{false, false};
    std::array<float, 2> arms{0.0f, 0.0f};  // -1 back .. +1 forward
    float launch = 0.0f;
    float upInSet = 0.0f;
    float curve = 0.0f;
    float bothReleased = 0.0f;  // seconds neither control has been held

    // The torso's roll into the bend, about the body's forward axis. The roll angle sits at
    // 0 or at the full roll for most of a race: the turn is worked out again only when it moves.
    const glm::quat& rollTurn(float roll) {
        if (!rollKnown_ || std::memcmp(&roll, &roll_, sizeof roll) != 0) {
            roll_ = roll;
            rollTurn_ = angleAxis(roll, VEC_FORWARD);
            rollKnown_ = true;
        }
        return rollTurn_;
    }

  private:
    bool rollKnown_ = false;
    float roll_ = 0.0f;
    glm::quat rollTurn_{1.0f, 0.0f, 0.0f, 0.0f};
};

float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

BodyShape mix(const BodyShape& a, const BodyShape& b, float t) {
    return {mix(a.hipsHeight, b.hipsHeight, t), mix(a.hipsForward, b.hipsForward, t),
            mix(a.torsoPitch, b.torsoPitch, t), mix(a.neckPitch, b.neckPitch, t),
            mix(a.headPitch, b.headPitch, t)};
}

LegShape mix(const LegShape& a, const LegShape& b, float t) {
    return {mix(a.driveZ, b.driveZ, t),
            mix(a.driveClearance, b.driveClearance, t),
            mix(a.drivePitch, b.drivePitch, t),
            mix(a.touchdownZ, b.touchdownZ, t),
            mix(a.toeOffZ, b.toeOffZ, t),
            mix(a.trailZ, b.trailZ, t),
            mix(a.trailClearance, b.trailClearance, t),
            mix(a.trailPitch, b.trailPitch, t),
            mix(a.stanceScale, b.stanceScale, t)};
}

ArmShape mix(const ArmShape& a, const ArmShape& b, float t) {
    return {mix(a.shoulderForward, b.shoulderForward, t),
            mix(a.shoulderBack, b.shoulderBack, t),
            mix(a.elbowForward, b.elbowForward, t),
            mix(a.elbowBack, b.elbowBack, t),
            mix(a.out, b.out, t),
            mix(a.hang, b.hang, t)};
}

// One run stage: the pair of layers covering a part, mixed by their weights and laid over
// `under` with their summed weight.
template <class Shape>
Shape layPair(const Shape& under, const Shape& first, float w1, const Shape& second, float w2) {
    const float sum = w1 + w2;
    if (sum <= 0.0f)
        return under;
    return mix(under, mix(first, second, w2 / sum), std::min(sum, 1.0f));
}

// The left side's pair of layers (each right-side layer's successor) weighs bit for bit what
// the right side's pair does.
bool sameWeights(const std::array<float, ANIMATOR_LAYER_COUNT>& w, int rightNonDrive,
                 int rightDrive) {
    return std::memcmp(&w[rightNonDrive], &w[rightNonDrive + 1], sizeof(float)) == 0 &&
           std::memcmp(&w[rightDrive], &w[rightDrive + 1], sizeof(float)) == 0;
}

// Moves `value` towards `target` by at most `step`.
float approach(float value, float target, float step) {
    if (value < target)
        return std::min(target, value + step);
    return std::max(target, value - step);
}

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

RunnerController::RunnerController(RunningStyle style) : style_(std::move(style)) {
    using T = AnimatorParameterType;
    parameters_ = {
        {std::string(LEAD_LEG), T::Int, 1.0f},       {std::string(GROUND_CONTACT), T::Bool, 0.0f},
        {std::string(UP_IN_SET), T::Bool, 0.0f},     {std::string(ON_CURVE), T::Bool, 0.0f},
        {std::string(LIMB_SPEED), T::Float, 1.0f},   {std::string(ARM_FLEX_L), T::Float, 1.0f},
        {std::string(ARM_EXTEND_L), T::Float, 1.0f}, {std::string(ARM_FLEX_R), T::Float, 1.0f},
        {std::string(ARM_EXTEND_R), T::Float, 1.0f}, {std::string(HORIZ_SPEED), T::Float, 0.0f},
        {std::string(INPUT), T::Bool, 0.0f},         {std::string(RIGHT), T::Bool, 0.0f},
        {std::string(LEFT), T::Bool, 0.0f},          {std::string(LAUNCH), T::Bool, 0.0f},
    };
    layers_ = {"Base",
               "Cruise",
               "Set Position",
               "Upright Run",
               "Leaning Run",
               "Right Leg Non-Drive",
               "Left Leg Non-Drive",
               "Right Leg Drive",
               "Left Leg Drive",
               "Right Arm Non-Drive",
               "Left Arm Non-Drive",
               "Right Arm Drive",
               "Left Arm Drive"};
}

std::shared_ptr<const RunnerController> RunnerController::drive() {
    return std::make_shared<const RunnerController>(RunningStyle::drive());
}

std::shared_ptr<const RunnerController> RunnerController::bounce() {
    return std::make_shared<const RunnerController>(RunningStyle::bounce());
}

std::vector<std::shared_ptr<const AnimatorController>> RunnerController::styles() {
    return {drive(), bounce()};
}

std::unique_ptr<AnimatorControllerState> RunnerController::createState() const {
    return std::make_unique<RunnerState>(style_.feetApart);
}

void RunnerController::evaluate(const AnimatorFrame& frame, AnimatorControllerState& stateBase,
                                Pose& pose) const {
    auto& state = static_cast<RunnerState&>(stateBase);
    const RunningStyle& s = style_;
    const float dt = std::max(finiteOr(frame.dt, 0.0f), 0.0f);
    // The animator hands over all the declared parameters: read them in place, padding only
    // a short list.
    std::array<AnimatorValue, P_COUNT> padded{};
    const AnimatorValue* p = frame.parameters.data();
    if (frame.parameters.size() < P_COUNT) {
        std::copy(frame.parameters.begin(), frame.parameters.end(), padded.begin());
        p = padded.data();
    }
    const auto& w = frame.layerWeights;

    const std::array<bool, 2> held{p[P_RIGHT].asBool(), p[P_LEFT].asBool()};
    const float limbSpeed = finiteOr(p[P_LIMB_SPEED].f, 1.0f);
    const float horizSpeed = finiteOr(p[P_HORIZ_SPEED].f, 0.0f);
    const bool rightLeads = p[P_LEAD_LEG].i == 1;

    if (s.launchBlendTime > 0.0f) {
        const bool on = p[P_LAUNCH].asBool();
        state.launch = approach(state.launch, on ? 1.0f : 0.0f,
                                dt / (on ? s.launchBlendTime : 3.0f * s.launchBlendTime));
    }
    state.upInSet =
        approach(state.upInSet, p[P_UP_IN_SET].asBool() ? 1.0f : 0.0f, dt / UP_IN_SET_TIME);
    state.curve = approach(state.curve, p[P_ON_CURVE].asBool() ? 1.0f : 0.0f, dt / CURVE_ROLL_TIME);

    // Body: base, run pair (3, 4), launch, cruise (1), set position (2).
    const float runBody = std::min(w[UPRIGHT_RUN] + w[LEANING_RUN], 1.0f);
    BodyShape body =
        layPair(s.baseBody, s.uprightBody, w[UPRIGHT_RUN], s.leaningBody, w[LEANING_RUN]);
    body = mix(body, s.launchBody, state.launch * runBody);
    body = mix(body, s.cruiseBody, w[CRUISE]);
    body = mix(body, mix(s.marksBody, s.setBody, state.upInSet), w[SET_POSITION]);

    // Legs: base, run pair (non-drive, drive), cruise. The blocks come through the leg cycle.
    std::array<LegShape, 2> legs;
    std::array<ArmShape, 2> arms;
    // Runners mostly weight both sides alike: then the left side's blend is the right's.
    for (int side = 0; side < 2; ++side) {
        if (side == 1 && sameWeights(w, RIGHT_LEG_NON_DRIVE, RIGHT_LEG_DRIVE)) {
            legs[1] = legs[0];
        } else {
            legs[side] = layPair(s.baseLeg, s.nonDriveLeg, w[RIGHT_LEG_NON_DRIVE + side],
                                 s.driveLeg, w[RIGHT_LEG_DRIVE + side]);
            legs[side] = mix(legs[side], s.cruiseLeg, w[CRUISE]);
        }
        if (side == 1 && sameWeights(w, RIGHT_ARM_NON_DRIVE, RIGHT_ARM_DRIVE)) {
            arms[1] = arms[0];
        } else {
            arms[side] = layPair(s.baseArm, s.nonDriveArm, w[RIGHT_ARM_NON_DRIVE + side],
                                 s.driveArm, w[RIGHT_ARM_DRIVE + side]);
            arms[side] = mix(arms[side], s.cruiseArm, w[CRUISE]);
            arms[side] = mix(arms[side], s.setArm, w[SET_POSITION]);
        }
    }

    // A leg pressed now sets the other one, if it is standing or in the blocks, on its stance:
    // the push-off out of the blocks, or the first stride from standing.
    if (dt > 0.0f) {
        for (int side = 0; side < 2; ++side) {
            const int other = 1 - side;
            LegCycle& leg = state.legs[side];
            if (!held[other] || state.wasHeld[other] || held[side])
                continue;
            if (leg.phase() == FootPhase::Set)
                leg.pushOff(s.launchStanceTime / std::clamp(limbSpeed, 0.2f, 5.0f));
            else if (leg.phase() == FootPhase::Stand)
                leg.pushOff(
                    LegCycle::stanceTime(s, legs[side], horizSpeed, limbSpeed, state.launch));
        }
        state.wasHeld = held;
    }

    for (int side = 0; side < 2; ++side) {
        // The lead leg steps first out of the blocks, so its foot is in the rear block.
        const bool rear = (side == 0) == rightLeads;
        LegCycleInput in;
        in.held = held[side];
        in.otherHeld = held[1 - side];
        in.limbSpeed = limbSpeed;
        in.horizSpeed = horizSpeed;
        in.setWeight = w[SET_POSITION];
        in.launch = state.launch;
        in.setZ = rear ? s.setRearZ : s.setFrontZ;
        in.setPitch = s.setFootPitch;
        state.legs[side].step(in, legs[side], s, dt);
    }

    // Arms swing against the legs: an arm goes forward while the other side's leg drives. In
    // a rhythm's gap they carry on where they are; they settle once the runner stops driving.
    if (held[0] || held[1])
        state.bothReleased = 0.0f;
    else
        state.bothReleased += dt;
    const std::array<float, 2> flex{p[P_ARM_FLEX_R].f, p[P_ARM_FLEX_L].f};
    const std::array<float, 2> extend{p[P_ARM_EXTEND_R].f, p[P_ARM_EXTEND_L].f};
    for (int side = 0; side < 2; ++side) {
        const bool ownLeg = held[side];
        const bool otherLeg = held[1 - side];
        float& a = state.arms[side];
        float target = otherLeg && !ownLeg ? 1.0f : (ownLeg && !otherLeg ? -1.0f : 0.0f);
        if (!ownLeg && !otherLeg && state.bothReleased < s.recoverDelay)
            target = a;
        const float speed = std::max(finiteOr(target > a ? flex[side] : extend[side], 1.0f), 0.0f);
        if (s.armSwingTime > 0.0f)
            a = approach(a, target, 2.0f * speed * dt / s.armSwingTime);
    }

    // Every field of the pose is written here, in place (no fresh Pose copied over it).
    pose.rotations.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    pose.hipsOffset = glm::vec3(0.0f, body.hipsHeight, body.hipsForward);
    pose.rotation(Bone::Torso) =
        state.rollTurn(s.curveRoll * state.curve) * angleAxis(body.torsoPitch, VEC_RIGHT);
    pose.rotation(Bone::Neck) = angleAxis(body.neckPitch, VEC_RIGHT);
    pose.rotation(Bone::Head) = angleAxis(body.headPitch, VEC_RIGHT);
    for (int side = 0; side < 2; ++side) {
        const ArmShape& arm = arms[side];
        const float t = 0.5f * (state.arms[side] + 1.0f);
        const float shoulder =
            mix(arm.shoulderBack, arm.shoulderForward, t) - arm.hang * body.torsoPitch;
        const float elbow = mix(arm.elbowBack, arm.elbowForward, t);
        const float out = side == 0 ? arm.out : -arm.out;
        const Bone upper = side == 0 ? Bone::UpperArmRight : Bone::UpperArmLeft;
        const Bone lower = side == 0 ? Bone::LowerArmRight : Bone::LowerArmLeft;
        pose.rotation(upper) = angleAxis(out, VEC_FORWARD) * angleAxis(shoulder, VEC_RIGHT);
        pose.rotation(lower) = angleAxis(elbow, VEC_RIGHT);
        pose.feet[side] = state.legs[side].plan();
    }
}

}  // namespace engine
