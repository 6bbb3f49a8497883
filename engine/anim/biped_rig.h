#pragma once

#include <array>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/anim/pose.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Scene;

/// The runner's skeleton layout: bone names, the hierarchy and rest offsets (metres; a runner
/// about 1.8 tall, hip joints at 0.92), and the foot's sole geometry the pose plants. The
/// animator object's origin is on the ground between the feet, +z forward:
///
///   owner (racer object, origin at ground level)
///   └ root   (0, 0.95, 0)  hips: the lean pivot; the animator writes only its position
///     ├ torso (0, 0.08, 0)
///     │ ├ neck (0, 0.48, 0) └ head (0, 0.10, 0)
///     │ ├ upperArmRight (0.19, 0.44, 0) └ lowerArmRight (0, -0.29, 0)
///     │ └ upperArmLeft (-0.19, 0.44, 0) └ lowerArmLeft  (0, -0.29, 0)
///     ├ thighRight (0.10, -0.03, 0) └ shinRight (0, -0.44, 0) └ footRight (0, -0.41, 0)
///     └ thighLeft (-0.10, -0.03, 0) └ shinLeft  (0, -0.44, 0) └ footLeft  (0, -0.41, 0)
///
/// Rest rotations are identity: every bone's +y runs up the body, +z forward. A foot bone's
/// origin is the ankle, ANKLE_HEIGHT above the sole; the sole runs from HEEL_LENGTH behind to
/// TOE_LENGTH ahead of it, FOOT_WIDTH wide (size the foot collider to that box: center
/// FOOT_COLLIDER_CENTER, size FOOT_COLLIDER_SIZE in the foot's space). Other layouts work too
/// (bones are found by name, rest poses are captured, lengths are measured), as long as thigh,
/// shin and foot chain up and the hips node is not animated in rotation by the pose.
struct BipedRig {
    static constexpr std::array<std::string_view, BONE_COUNT> BONE_NAMES = {
        "head",         "neck",      "torso",         "thighRight",   "thighLeft",
        "shinRight",    "shinLeft",  "upperArmRight", "upperArmLeft", "lowerArmRight",
        "lowerArmLeft", "footRight", "footLeft"};
    /// The hips node (the body's lean pivot).
    static constexpr std::string_view HIPS_NAME = "root";

    static constexpr glm::vec3 HIPS_OFFSET{0.0f, 0.95f, 0.0f};
    /// Rest local position of each bone, indexed by Bone.
    static constexpr std::array<glm::vec3, BONE_COUNT> REST_OFFSETS = {
        glm::vec3{0.0f, 0.10f, 0.0f},    glm::vec3{0.0f, 0.48f, 0.0f},
        glm::vec3{0.0f, 0.08f, 0.0f},    glm::vec3{0.10f, -0.03f, 0.0f},
        glm::vec3{-0.10f, -0.03f, 0.0f}, glm::vec3{0.0f, -0.44f, 0.0f},
        glm::vec3{0.0f, -0.44f, 0.0f},   glm::vec3{0.19f, 0.44f, 0.0f},
        glm::vec3{-0.19f, 0.44f, 0.0f},  glm::vec3{0.0f, -0.29f, 0.0f},
        glm::vec3{0.0f, -0.29f, 0.0f},   glm::vec3{0.0f, -0.41f, 0.0f},
        glm::vec3{0.0f, -0.41f, 0.0f}};
    /// Parent of each bone (Bone index), -1 for the hips node.
    static constexpr std::array<int, BONE_COUNT> PARENTS = {1, 2, -1, -1, -1, 3, 4,
                                                            2, 2, 7,  8,  5,  6};

    static constexpr float ANKLE_HEIGHT = 0.07f;
    static constexpr float TOE_LENGTH = 0.19f;
    static constexpr float HEEL_LENGTH = 0.06f;
    static constexpr float FOOT_WIDTH = 0.10f;
    static constexpr glm::vec3 FOOT_COLLIDER_CENTER{0.0f, -ANKLE_HEIGHT * 0.5f,
                                                    (TOE_LENGTH - HEEL_LENGTH) * 0.5f};
    static constexpr glm::vec3 FOOT_COLLIDER_SIZE{FOOT_WIDTH, ANKLE_HEIGHT,
                                                  TOE_LENGTH + HEEL_LENGTH};
    /// Lower arm length to the hand (for the hand's reach; there is no hand bone).
    static constexpr float FOREARM_LENGTH = 0.27f;

    /// Lays out the skeleton under `owner`: finds each bone (and the hips node) by name among
    /// its descendants or creates it, parents it as above, sets its rest position and an
    /// identity rotation (scales are kept). Returns the hips node.
    static Ref<GameObject> arrange(Scene& scene, GameObject& owner);
};

}  // namespace engine
