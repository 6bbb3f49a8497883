#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/running_style.h"

namespace engine {

/// A procedural running style over the runner's thirteen bones. Its parameters and layers:
///
///   "leadLeg" int (1: right leg in the rear block, first to step), "groundContact" bool, "upInSet"
///   bool (hips raised in the blocks), "onCurve" bool (roll into the bend), "limbSpeed" float
///   (tempo of the leg cycle), "armFlexL" "armExtendL" "armFlexR" "armExtendR" float (speed of
///   each arm's forward and backward swing), "horizSpeed" float (speed / 28: stride and stance
///   length), "input" bool, "right" "left" bool (held: that leg swings; released: it strikes
///   down and sweeps back), "launch" bool (the push-off out of the blocks). "groundContact"
///   and "input" are taken and kept for the runner's writes; the pose follows the legs' own
///   controls.
///
///   layer 0 base (standing), 1 cruise, 2 set position, 3 upright run, 4 leaning run,
///   5 right leg non-drive, 6 left leg non-drive, 7 right leg drive, 8 left leg drive,
///   9 right arm non-drive, 10 left arm non-drive, 11 right arm drive, 12 left arm drive.
///
/// Blending, per body part (body = hips, torso, head; each leg; each arm): start from the
/// base; lay the run layers that cover the part over it (3 and 4 for the body, 5/7 or 6/8 for
/// a leg, 9/11 or 10/12 for an arm: mixed by their weights, laid over with their summed
/// weight); then cruise (1) over that with its weight; then the set position (2) over the
/// body and arms. Layers blend the shape of the motion (foot path, lean, arm carriage), never
/// the planting: a planted foot is on the ground whatever the weights.
class RunnerController : public AnimatorController {
  public:
    static constexpr std::string_view LEAD_LEG = "leadLeg";
    static constexpr std::string_view GROUND_CONTACT = "groundContact";
    static constexpr std::string_view UP_IN_SET = "upInSet";
    static constexpr std::string_view ON_CURVE = "onCurve";
    static constexpr std::string_view LIMB_SPEED = "limbSpeed";
    static constexpr std::string_view ARM_FLEX_L = "armFlexL";
    static constexpr std::string_view ARM_EXTEND_L = "armExtendL";
    static constexpr std::string_view ARM_FLEX_R = "armFlexR";
    static constexpr std::string_view ARM_EXTEND_R = "armExtendR";
    static constexpr std::string_view HORIZ_SPEED = "horizSpeed";
    static constexpr std::string_view INPUT = "input";
    static constexpr std::string_view RIGHT = "right";
    static constexpr std::string_view LEFT = "left";
    static constexpr std::string_view LAUNCH = "launch";

    enum Layer : int {
        BASE = 0,
        CRUISE = 1,
        SET_POSITION = 2,
        UPRIGHT_RUN = 3,
        LEANING_RUN = 4,
        RIGHT_LEG_NON_DRIVE = 5,
        LEFT_LEG_NON_DRIVE = 6,
        RIGHT_LEG_DRIVE = 7,
        LEFT_LEG_DRIVE = 8,
        RIGHT_ARM_NON_DRIVE = 9,
        LEFT_ARM_NON_DRIVE = 10,
        RIGHT_ARM_DRIVE = 11,
        LEFT_ARM_DRIVE = 12,
    };

    explicit RunnerController(RunningStyle style);

    /// The shipped styles, in a fixed order (index = the racer's running style number).
    static std::vector<std::shared_ptr<const AnimatorController>> styles();
    static std::shared_ptr<const RunnerController> drive();
    static std::shared_ptr<const RunnerController> bounce();

    const RunningStyle& style() const { return style_; }

    std::string_view name() const override { return style_.name; }
    const std::vector<AnimatorParameter>& parameters() const override { return parameters_; }
    const std::vector<std::string>& layers() const override { return layers_; }
    std::unique_ptr<AnimatorControllerState> createState() const override;
    void evaluate(const AnimatorFrame& frame, AnimatorControllerState& state,
                  Pose& pose) const override;

  private:
    RunningStyle style_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<std::string> layers_;
};

}  // namespace engine
