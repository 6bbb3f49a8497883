#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/pose.h"

namespace engine {

enum class AnimatorParameterType : std::uint8_t { Bool, Int, Float };

/// One parameter a controller declares: its name, kind and starting value.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    /// Starting value (bools: 0 or 1; ints: a whole number).
    float defaultValue = 0.0f;
};

/// The value of one parameter: a bool or int lives in `i`, a float in `f`.
struct AnimatorValue {
    float f = 0.0f;
    std::int32_t i = 0;

    bool asBool() const { return i != 0; }
};

/// The running clocks and leg/arm states of one animator under one controller. Owned by the
/// Animator; copied with it.
class AnimatorControllerState {
  public:
    virtual ~AnimatorControllerState() = default;
    virtual std::unique_ptr<AnimatorControllerState> clone() const = 0;
};

/// Number of layers an animator holds: 0 is the base layer (weight always 1), 1..12 weighted.
inline constexpr int ANIMATOR_LAYER_COUNT = 13;

/// What a controller sees in one evaluation.
struct AnimatorFrame {
    /// Parameter values in the controller's declaration order.
    std::span<const AnimatorValue> parameters;
    /// Layer weights, each in [0, 1]; layer 0 is 1.
    std::array<float, ANIMATOR_LAYER_COUNT> layerWeights{};
    /// Seconds to advance (0: re-pose without advancing the clocks).
    float dt = 0.0f;
};

/// A running style: declares its parameters and layers and turns parameters, layer weights
/// and its per-animator state into a pose. Immutable and shared between animators; all the
/// changing state lives in the AnimatorControllerState it creates. evaluate is a pure function
/// of (frame, state): the same inputs give the same pose and state, bit for bit.
class AnimatorController {
  public:
    virtual ~AnimatorController() = default;

    /// Name of the style (for logs and tools).
    virtual std::string_view name() const = 0;
    /// The parameters, in the order AnimatorFrame::parameters holds them.
    virtual const std::vector<AnimatorParameter>& parameters() const = 0;
    /// Layer names, index = layer (at most ANIMATOR_LAYER_COUNT).
    virtual const std::vector<std::string>& layers() const = 0;
    /// A fresh state (a standing runner).
    virtual std::unique_ptr<AnimatorControllerState> createState() const = 0;
    /// Advances `state` by frame.dt and writes the pose. `state` was made by createState() of
    /// this controller.
    virtual void evaluate(const AnimatorFrame& frame, AnimatorControllerState& state,
                          Pose& pose) const = 0;

    /// Index of the parameter named `name`, or -1.
    int parameterIndex(std::string_view name) const;
};

}  // namespace engine
