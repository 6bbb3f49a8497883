#pragma once

#include <array>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/pose.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class RefRemap;

/// The bones an animator drives, bound by name under its object, with their rest pose, and
/// the writer that puts a Pose into them. Non-leg bones are turned by the pose's rotation
/// about the owner's axes as they were at rest (rest × pose for a rig of identity rests); the hips
/// node gets rest + pose offset as its position (its rotation is left to whoever leans the
/// body); thighs, shins and feet are solved with a two-bone IK in the owner's space so that
/// each foot lands where its FootPlan says, whatever the hips node's lean and the bones'
/// scales.
///
/// Leg length: the bones run along their local y, but a leg bone's x scale is its length (as
/// a racer's stored proportions have it). Each apply moves the shin and the foot along their
/// parent bone by the parent's x-over-y owner scale (so the thigh's and the shin's x scales
/// show as length), gives the leg bones' other children (their mesh pieces) the local scale
/// (y/x, x/y, 1) of that owner scale so they stretch with the bone and keep their girth,
/// raises the hips by what the legs gained over the rest legs, and stretches the feet's paths
/// (along the body and in height) by the same factor. With unit scales nothing changes.
class Skeleton {
  public:
    /// Rest placement of one bone, captured at bind.
    struct BoneRest {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        /// Rotation relative to the owner at bind time, the hips counted unturned.
        glm::quat ownerRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    /// Finds the thirteen bones (BipedRig::BONE_NAMES) and the hips node (`hipsName`) among
    /// the descendants of `owner` and captures their current local placement as the rest pose.
    /// The hips node's rotation is a lean, never part of the rest: the rest pose is the
    /// skeleton with the hips unturned (a foot at rest is flat whatever the hips' pitch).
    /// Missing bones are skipped when posing. Returns the number of bones found (of 13); with
    /// none found the skeleton stays unbound.
    int bind(GameObject& owner, const std::string& hipsName);
    bool bound() const { return bound_; }
    /// Forgets the binding (bind again to use).
    void clear();

    Ref<GameObject> bone(Bone b) const { return bones_[static_cast<int>(b)]; }
    Ref<GameObject> hips() const { return hips_; }
    const BoneRest& rest(Bone b) const { return rest_[static_cast<int>(b)]; }

    /// Writes `pose` into the bones of `owner`. torsoFollowsLean in [0, 1]: how much of the
    /// hips node's turn away from its rest rotation shows in the torso (1: all of it); the rest
    /// rotation itself never shows (it may be a model quantity, such as a torso-angle offset).
    void apply(const Pose& pose, GameObject& owner, float torsoFollowsLean = 1.0f) const;

    /// World position of the lower of the foot's heel and toe sole points (the sole box of
    /// BipedRig in the foot bone's space, placed as a rigid collider on the bone is: the bone's
    /// position and rotation, sizes times its lossy scale); the origin when the foot is not
    /// bound.
    glm::vec3 soleBottom(Side side) const;

    void remapRefs(const RefRemap& remap);

  private:
    // A leg's bone lengths and rest frames come from its bones' scales and offsets only, which
    // seldom change: kept with the values they came from, recomputed when those differ.
    struct LegRest {
        bool valid = false;
        glm::vec3 thighOwnerScale{0.0f}, shinOwnerScale{0.0f};
        glm::vec3 thighScale{0.0f}, shinScale{0.0f};
        glm::vec3 shinOffset{0.0f}, footOffset{0.0f};
        float thighLength = 0.0f;
        float shinLength = 0.0f;
        glm::mat3 thighRest{1.0f};
        glm::mat3 shinRest{1.0f};
        // The knee turns about the thigh's own x axis; a thigh scaled alike in y and z under
        // an evenly scaled parent then never skews the shin, and one solve lands the ankle.
        bool unskewed = false;
    };
    // What stays fixed while one apply solves one leg (worked out once, not in every IK pass).
    struct Leg {
        GameObject* thigh = nullptr;
        GameObject* shin = nullptr;
        GameObject* foot = nullptr;
        const LegRest* rest = nullptr;  // lengths and rest frames (set with the bones)
        glm::vec3 hip{0.0f};  // the thigh's origin in the owner's space, as the hips now stand
        glm::quat footOwner{1.0f, 0.0f, 0.0f, 0.0f};  // the planned foot, in the owner's space
        glm::quat parentOwnerInverse{1.0f, 0.0f, 0.0f, 0.0f};  // of the thigh's parent
        // One solve lands the ankle (the rest's unskewed).
        bool unskewed = false;
    };
    // The bones resolved once for an apply (valid while it runs), by Bone index.
    using Bones = std::array<GameObject*, BONE_COUNT>;
    // `other`: a leg already made this apply, whose thighs' parent rotation is reused when
    // both thighs hang from the same node.
    Leg leg(const Bones& bones, Side side, const FootPlan& plan, const GameObject& owner,
            const Leg* other) const;
    const LegRest& legRest(int side, const Leg& leg, const GameObject& owner) const;
    glm::vec3 ankleTarget(const Leg& leg, const FootPlan& plan, const GameObject& owner,
                          float stride) const;
    /// Moves the shins and feet along their bones by the legs' length scales and stretches
    /// the bones' pieces; returns the legs' mean gain in length (metres) and their mean
    /// length over the rest legs' (`stride`).
    float stretchLegs(const Bones& bones, const GameObject& owner, float& stride) const;
    void placeHips(glm::vec3 offset, const GameObject& owner) const;
    /// Solves the legs marked in `solve` for their ankle targets, both in one go.
    void solveLegs(const std::array<Leg, 2>& legs, const std::array<glm::vec3, 2>& ankles,
                   std::array<bool, 2> solve) const;

    std::array<Ref<GameObject>, BONE_COUNT> bones_{};
    std::array<BoneRest, BONE_COUNT> rest_{};
    // Each bone's parent rest rotation in the owner's space, and its inverse (fixed at bind).
    std::array<glm::quat, BONE_COUNT> parentRest_{};
    std::array<glm::quat, BONE_COUNT> parentRestInverse_{};
    // The bone and its parent lie unturned at rest (the standard rig): the pose's rotation is
    // the bone's local rotation as it is.
    std::array<bool, BONE_COUNT> unturnedRest_{};
    mutable std::array<LegRest, 2> legRest_{};
    Ref<GameObject> hips_;
    BoneRest hipsRest_;
    glm::quat hipsRestInverse_{1.0f, 0.0f, 0.0f, 0.0f};
    // Thigh and shin offsets at bind, unscaled, per leg and their mean.
    std::array<float, 2> restLeg_{};
    float restLegLength_ = 0.0f;
    // What the last stretch of each leg saw and made: the owner scales of thigh and shin, the
    // children counts of the two bones, and the leg's length.
    struct Stretch {
        bool valid = false;
        glm::vec3 thighScale{0.0f}, shinScale{0.0f};
        std::size_t thighChildren = 0, shinChildren = 0;
        float thighRatio = 1.0f, shinRatio = 1.0f, length = 0.0f;
    };
    mutable std::array<Stretch, 2> stretch_{};
    // The torso's share of the hips' lean, from the hips' rotation and the share shown: the
    // lean holds still over most steps, so the slerp is redone only when either changes.
    struct TorsoLean {
        bool valid = false;
        glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
        float follow = 0.0f;
        glm::quat shown{1.0f, 0.0f, 0.0f, 0.0f};  // inverse(turn) × slerp(1, lean, follow)
    };
    const glm::quat& torsoLean(const glm::quat& turn, float follow) const;
    mutable TorsoLean torsoLean_{};
    // The inverse of the thighs' parent's rotation in the owner's space, kept with the
    // rotation it came from (the hips' turn, mostly, which also holds still over most steps).
    struct ParentInverse {
        bool valid = false;
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::quat inverse{1.0f, 0.0f, 0.0f, 0.0f};
    };
    const glm::quat& inverseOfParent(const glm::quat& parentOwner) const;
    mutable ParentInverse parentInverse_{};
    float hipsRestZ_ = 0.0f;  // the hips' rest place along the body, in the owner's space
    bool bound_ = false;
};

}  // namespace engine
