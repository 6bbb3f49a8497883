/*
 * Drives a runner controller by hand, one step at a time, so the pose it yields can be looked at
 * without a world or an Animator. Parameter values wait in `values`, in the controller's own
 * parameter order, and layer weights in `frame`. The setters change these inputs and compute
 * nothing; step() copies the values into the frame, evaluates and hands back the pose. The same
 * state object goes into each evaluation, so set weights and speeds before the step that should
 * show them.
 */
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/runner_controller.h"

namespace test {

/// A runner controller driven directly, with no scene: parameters by name, weights, steps.
struct PureRunner {
    // Must stay declared before `state`: members are initialised in this order, and `state` is
    // created through this pointer once `c` has been moved from.
    std::shared_ptr<const engine::RunnerController> controller;
    std::unique_ptr<engine::AnimatorControllerState> state;
    std::vector<engine::AnimatorValue> values;
    engine::AnimatorFrame frame;
    engine::Pose pose;

    explicit PureRunner(
        std::shared_ptr<const engine::RunnerController> c = engine::RunnerController::drive())
        : controller(std::move(c)), state(controller->createState()) {
        for (const auto& p : controller->parameters()) {
            engine::AnimatorValue v;
            if (p.type == engine::AnimatorParameterType::Float)
                v.f = p.defaultValue;
            else
                v.i = static_cast<int>(p.defaultValue);
            values.push_back(v);
        }
        frame.layerWeights.fill(0.0f);
        frame.layerWeights[0] = 1.0f;
    }

    engine::AnimatorValue& value(std::string_view name) {
        // A negative index becomes a huge size_t here, so at() throws instead of reading outside
        // the vector.
        return values.at(static_cast<std::size_t>(controller->parameterIndex(name)));
    }
    void setBool(std::string_view name, bool b) { value(name).i = b ? 1 : 0; }
    void setFloat(std::string_view name, float f) { value(name).f = f; }

    /// Running blend: run weight 1 with this lean and drive.
    void setRunWeights(float lean, float drive) {
        using C = engine::RunnerController;
        auto& w = frame.layerWeights;
        w[C::UPRIGHT_RUN] = 1.0f - lean;
        w[C::LEANING_RUN] = lean;
        // Side 0 is right and side 1 left, reached by adding 1 to the right-hand layer. With drive
        // 0.8 each leg and arm gets 0.2 non-drive and 0.8 drive.
        for (int side = 0; side < 2; ++side) {
            w[C::RIGHT_LEG_NON_DRIVE + side] = 1.0f - drive;
            w[C::RIGHT_LEG_DRIVE + side] = drive;
            w[C::RIGHT_ARM_NON_DRIVE + side] = 1.0f - drive;
            w[C::RIGHT_ARM_DRIVE + side] = drive;
        }
    }
    void setSpeed(float limbSpeed, float horizSpeed) {
        setFloat("limbSpeed", limbSpeed);
        for (const char* arm : {"armFlexL", "armExtendL", "armFlexR", "armExtendR"})
            setFloat(arm, limbSpeed);
        setFloat("horizSpeed", horizSpeed);
    }

    // The returned reference is to the one `pose` member, which the next step overwrites; copy it
    // to compare two steps.
    const engine::Pose& step(bool right, bool left, float dt = 0.01f) {
        setBool("right", right);
        setBool("left", left);
        setBool("input", right || left);
        frame.parameters = values;
        frame.dt = dt;
        controller->evaluate(frame, *state, pose);
        return pose;
    }
};

}  // namespace test
