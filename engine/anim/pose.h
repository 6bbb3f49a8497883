#pragma once

#include <array>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// The thirteen bones a runner's pose drives, in the order of the racer's bone list.
enum class Bone : std::uint8_t {
    Head,
    Neck,
    Torso,
    ThighRight,
    ThighLeft,
    ShinRight,
    ShinLeft,
    UpperArmRight,
    UpperArmLeft,
    LowerArmRight,
    LowerArmLeft,
    FootRight,
    FootLeft,
};
inline constexpr int BONE_COUNT = 13;

/// A leg or arm side; the index into per-side arrays.
enum class Side : std::uint8_t { Right = 0, Left = 1 };

/// Where a foot is in its cycle.
///   Stand    planted, not sweeping (standing still, or both controls released: double
///            support)
///   Set      in the starting blocks
///   Swing    control held: the knee drives forward and up, the foot clear of the ground
///   Strike   control released: the foot comes down under the body
///   Stance   planted, the leg sweeps back under the body
///   Trail    toed off: the foot rises behind, clear of the ground, until the next press
///   Recover  both controls released for longer than a rhythm's gap while trailing (or a
///            trail held long): the foot comes back down to stand
enum class FootPhase : std::uint8_t { Stand, Set, Swing, Strike, Stance, Trail, Recover };

/// "stand", "set", "swing", ... for traces and test output.
constexpr const char* footPhaseName(FootPhase p) {
    switch (p) {
        case FootPhase::Stand: return "stand";
        case FootPhase::Set: return "set";
        case FootPhase::Swing: return "swing";
        case FootPhase::Strike: return "strike";
        case FootPhase::Stance: return "stance";
        case FootPhase::Trail: return "trail";
        case FootPhase::Recover: return "recover";
    }
    return "?";
}

/// The planned foot of one evaluation, in the animator object's own space (metres, +z
/// forward, the ground at y = 0).
struct FootPlan {
    FootPhase phase = FootPhase::Stand;
    /// Ankle position across (x) and along (z) the body.
    float x = 0.0f;
    float z = 0.0f;
    /// Height of the lowest point of the sole above the ground (0 while planted).
    float clearance = 0.0f;
    /// Pitch of the foot in degrees about x (positive: toes down, heel up); 0 is flat.
    float pitch = 0.0f;
    /// Seconds spent in the current phase.
    float phaseTime = 0.0f;

    /// The foot is on the ground by plan (Stand, Set, Stance).
    bool planted() const {
        return phase == FootPhase::Stand || phase == FootPhase::Set || phase == FootPhase::Stance;
    }
};

/// The output of a controller: what the skeleton writes into the bones.
struct Pose {
    /// Offset of the hips node from its rest position, in the animator object's space.
    glm::vec3 hipsOffset{0.0f};
    /// Rotation of each bone from its rest orientation, about the animator object's axes as
    /// they lie at rest (for bones at rest with identity rotations: rest × delta). Ignored for
    /// thighs, shins and feet, which are solved from `feet`.
    std::array<glm::quat, BONE_COUNT> rotations;
    /// The planned feet, right then left.
    std::array<FootPlan, 2> feet;

    Pose() { rotations.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }
    glm::quat& rotation(Bone b) { return rotations[static_cast<int>(b)]; }
    const glm::quat& rotation(Bone b) const { return rotations[static_cast<int>(b)]; }
    FootPlan& foot(Side s) { return feet[static_cast<int>(s)]; }
    const FootPlan& foot(Side s) const { return feet[static_cast<int>(s)]; }
};

}  // namespace engine
