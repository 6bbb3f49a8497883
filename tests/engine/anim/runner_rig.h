#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/biped_rig.h"
#include "engine/anim/runner_controller.h"
#include "engine/core/math3d.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace test {

/// A runner on the standard skeleton in a world of its own (no physics): the racer object
/// with its bones laid out by BipedRig and an Animator running a style.
struct RunnerRig {
    engine::World world;
    engine::Log log;
    std::shared_ptr<engine::LogRecorder> recorder = log.addRecorder();
    engine::Ref<engine::GameObject> racer;
    engine::Ref<engine::GameObject> hips;
    engine::Ref<engine::Animator> animator;

    /// `hipsRestPitch`: the hips node's rest rotation about x (degrees), set before the
    /// Animator binds, as a runner that reads its torso angle off the hips has it.
    explicit RunnerRig(
        std::shared_ptr<const engine::AnimatorController> style = engine::RunnerController::drive(),
        float hipsRestPitch = 0.0f) {
        world.services.log = &log;
        racer = world.scene.createObject("Racer");
        hips = engine::BipedRig::arrange(world.scene, *racer);
        hips->transform().localRotation = engine::angleAxis(hipsRestPitch, engine::VEC_RIGHT);
        animator = racer->addComponent<engine::Animator>();
        animator->setController(std::move(style));
    }

    /// The weights the runner controller writes, from its blend values.
    void setWeights(float setPosition, float run, float lean, float drive, float cruise) {
        using C = engine::RunnerController;
        engine::Animator& a = *animator;
        a.setLayerWeight(C::CRUISE, cruise * run);
        a.setLayerWeight(C::SET_POSITION, setPosition);
        a.setLayerWeight(C::UPRIGHT_RUN, run * (1.0f - lean));
        a.setLayerWeight(C::LEANING_RUN, run * lean);
        for (int side = 0; side < 2; ++side) {
            a.setLayerWeight(C::RIGHT_LEG_NON_DRIVE + side, run * (1.0f - drive));
            a.setLayerWeight(C::RIGHT_LEG_DRIVE + side, run * drive);
            a.setLayerWeight(C::RIGHT_ARM_NON_DRIVE + side, run * (1.0f - drive));
            a.setLayerWeight(C::RIGHT_ARM_DRIVE + side, run * drive);
        }
    }

    /// Running at speed: limb speed and horizontal speed as the runner controller writes them.
    void setRunning(float limbSpeed, float horizSpeed) {
        animator->setFloat("limbSpeed", limbSpeed);
        for (const char* arm : {"armFlexL", "armExtendL", "armFlexR", "armExtendR"})
            animator->setFloat(arm, limbSpeed);
        animator->setFloat("horizSpeed", horizSpeed);
    }

    void setLegs(bool right, bool left) {
        animator->setBool("right", right);
        animator->setBool("left", left);
        animator->setBool("input", right || left);
    }

    engine::GameObject& bone(engine::Bone b) const {
        return *racer->findDescendant(engine::BipedRig::BONE_NAMES[static_cast<int>(b)]);
    }
    /// World height of the lowest sole point of a foot.
    float soleHeight(engine::Side side) const { return animator->skeleton().soleBottom(side).y; }
};

/// One sampled physics step of a timeline.
struct Sample {
    float time;
    bool right, left;
    engine::FootPlan plan[2];
    float sole[2];
    float hipsY;
    float torsoPitch;  ///< world x Euler angle of the torso, degrees in [0, 360)
};

/// A stretch of a timeline: these controls held for this many seconds.
struct Hold {
    bool right, left;
    float seconds;
};

/// Runs the holds through the rig one physics step (one 0.01 s frame) at a time.
inline std::vector<Sample> runTimeline(RunnerRig& rig, const std::vector<Hold>& holds) {
    std::vector<Sample> out;
    float t = 0.0f;
    for (const Hold& h : holds) {
        const int steps = static_cast<int>(h.seconds * 100.0f + 0.5f);
        for (int i = 0; i < steps; ++i) {
            rig.setLegs(h.right, h.left);
            rig.world.runFrame(0.01f);
            t += 0.01f;
            Sample s{t,
                     h.right,
                     h.left,
                     {},
                     {},
                     rig.hips->transform().position().y,
                     rig.bone(engine::Bone::Torso).transform().eulerAngles().x};
            for (int side = 0; side < 2; ++side) {
                s.plan[side] = rig.animator->footPhase(static_cast<engine::Side>(side));
                s.sole[side] = rig.soleHeight(static_cast<engine::Side>(side));
            }
            out.push_back(s);
        }
    }
    return out;
}


}  // namespace test
