#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/pose.h"
#include "engine/anim/skeleton.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Collider;

/// The runner's animation state machine on the racer object: named bool / int / float
/// parameters, layer weights 0..12, and a controller (running style) chosen at run time.
///
/// It evaluates the pose in every physics step (fixedUpdate, advancing the controller's clocks
/// by the step, 0.01 s) and writes the bones found by name under its object; then it pushes
/// the pose of every collider under its object that is a shape of the object's own body (the
/// feet, the chest) to the physics step (Collider::pushPose), composing the chains down to
/// them once, shared parts once. Components' fixedUpdates run in the order they were added: add the
/// Animator after the component that writes its parameters and leans the hips, or call evaluate()
/// yourself at the end of that step. In a frame with no physics step, lateUpdate re-poses the
/// bones once (dt 0) for rendering, pushing nothing.
///
/// The bones are bound (found by name, rest pose captured) in awake, or at the first
/// evaluation if none were there yet: add the Animator after the bones are laid out and the
/// hips given their rest rotation, and call rebind() after changing the layout. Copies carry
/// the binding over to the copy's own bones.
///
/// Parameters are those the controller declares. A set or get of a name the controller does
/// not declare (or of the wrong kind) is ignored and logged once per name. Values set before
/// a controller exists are kept and handed to the controller when it comes; switching
/// controllers carries over every value whose name and kind the new controller also has.
/// A parameter name looked up once (Animator::parameterId); the set and get overloads taking
/// it skip the search by name and behave exactly as the ones taking the name. Belongs to the
/// animator that made it and to its copies; it stays valid across controller switches.
struct AnimatorParameterId {
    int value = -1;
};

class Animator : public Cloneable<Animator> {
  public:
    static constexpr int LAYER_COUNT = ANIMATOR_LAYER_COUNT;

    Animator() = default;
    Animator(const Animator& other);

    /// The running style (null: the bones are left alone). Resets the leg and arm clocks.
    void setController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setInt(std::string_view name, int value);
    int getInt(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    /// The controller declares a parameter of this name.
    bool hasParameter(std::string_view name) const;

    /// The id of parameter `name` (declared or not: the sets and gets through it log and
    /// ignore it as they would the name).
    AnimatorParameterId parameterId(std::string_view name);
    void setBool(AnimatorParameterId id, bool value);
    bool getBool(AnimatorParameterId id) const;
    void setInt(AnimatorParameterId id, int value);
    int getInt(AnimatorParameterId id) const;
    void setFloat(AnimatorParameterId id, float value);
    float getFloat(AnimatorParameterId id) const;

    /// Weight of layer 1..12, clamped to [0, 1] (NaN: 0). Layer 0 is the base layer and keeps
    /// weight 1; other indices are ignored and logged once.
    void setLayerWeight(int layer, float weight);
    /// The stored weight (1 for layer 0, 0 outside 0..12).
    float getLayerWeight(int layer) const;

    /// Advances the controller by `dt` seconds and writes the bones (binds them first if
    /// needed). dt 0 re-poses without advancing.
    void evaluate(float dt);
    /// The pose of the last evaluation.
    const Pose& pose() const { return pose_; }
    /// The planned foot of the last evaluation (phase, height above ground, place).
    const FootPlan& footPhase(Side side) const { return pose_.foot(side); }

    /// Finds the bones again and captures their current placement as the rest pose.
    void rebind();
    const Skeleton& skeleton() const { return skeleton_; }

    /// Name of the hips node under the object (the lean pivot, positioned by the pose); a
    /// change takes effect at the next evaluation (the bones are bound again).
    std::string hipsName = "root";
    /// How much of the hips node's turn away from its rest shows in the torso, in [0, 1] (its
    /// rest rotation never shows).
    float torsoFollowsLean = 1.0f;

    void awake() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void remapRefs(const RefRemap& remap) override;

  private:
    struct Pending {
        std::string name;
        AnimatorParameterType type;
        AnimatorValue value;
    };
    // Index of the declared parameter `name` of kind `type`, else -1 (logged once).
    int lookup(std::string_view name, AnimatorParameterType type) const;
    // The same for a parameter the controller has at `index` (-1: none of that name).
    int checked(int index, std::string_view name, AnimatorParameterType type) const;
    void warnOnce(std::string_view what, std::string_view name) const;
    void store(std::string_view name, AnimatorParameterType type, AnimatorValue v);
    AnimatorValue load(std::string_view name, AnimatorParameterType type) const;
    void store(AnimatorParameterId id, AnimatorParameterType type, AnimatorValue v);
    AnimatorValue load(AnimatorParameterId id, AnimatorParameterType type) const;
    bool knownId(AnimatorParameterId id) const;
    void resolveIds();
    /// Pushes the placements of the colliders on the object's body after a pose.
    void pushColliderPoses();
    /// Finds those colliders and the chains down to them again.
    void findPushedColliders();
    /// Puts the found nodes in order of their depth below our object.
    void orderByDepth();

    std::shared_ptr<const AnimatorController> controller_;
    std::unique_ptr<AnimatorControllerState> state_;
    std::vector<AnimatorValue> values_;
    std::vector<AnimatorParameterType> kinds_;  // the controller's parameter kinds, by index
    std::vector<Pending> pending_;              // set while no controller was there
    // Names given ids (index = id) and their index in the controller's parameters (-1: not
    // declared), looked up again when the controller changes.
    std::vector<std::string> idNames_;
    std::vector<int> idSlots_;
    std::array<float, LAYER_COUNT> weights_{1.0f};
    Skeleton skeleton_;
    std::string boundHipsName_;  // hipsName when the skeleton was bound
    Pose pose_;
    long long lastFrame_ = -1;  // frame of the last evaluation
    mutable std::set<std::string, std::less<>> warned_;
    // The objects from the body's object down to each pushed collider, parents first
    // (parent -1: the body's object itself), composed in this order after every pose. Plain
    // pointers, read only while the scene's versions are those they were found at: until
    // then no object or component of the scene has gone (Scene::hierarchyVersion).
    struct PoseNode {
        const GameObject* object = nullptr;
        int parent = -1;
    };
    struct PushedCollider {
        Collider* collider = nullptr;
        int node = -1;  // -1: on the body's object itself
    };
    std::vector<PoseNode> poseNodes_;
    std::vector<PushedCollider> pushedColliders_;
    std::vector<PlacementLanes> placements_;  // by node, reused
    // The scene's versions when they were found (none yet: a version no scene has).
    std::uint64_t pushedComponents_ = ~std::uint64_t{0};
    std::uint64_t pushedHierarchy_ = ~std::uint64_t{0};
};

}  // namespace engine
