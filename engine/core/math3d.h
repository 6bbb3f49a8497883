#pragma once

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

// Rotation conventions of the game's world: left-handed, +y up, +z forward, +x right. Angles
// are in degrees; a positive angle about x pitches forward down, a positive angle about y turns
// forward towards right, a positive angle about z turns right towards up. (GLM's rotation
// formulas give exactly these turns; only the picture of the axes is left-handed.)
namespace engine {

/// Which axes a rotation or translation is about: the node's own, or the world's.
enum class Space { Self, World };

inline constexpr glm::vec3 VEC_FORWARD{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 VEC_RIGHT{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 VEC_UP{0.0f, 1.0f, 0.0f};

namespace detail {
/// angleAxis about an axis not of unit length: normalised first, a zero axis gives identity.
glm::quat angleAxisOfLength(float degrees, glm::vec3 axis);
}  // namespace detail

/// The rotation of `degrees` about `axis` (normalised here; a zero axis gives identity).
inline glm::quat angleAxis(float degrees, glm::vec3 axis) {
    // A unit axis (the world axes, mostly) comes out of normalising bit for bit unchanged:
    // skip the square root and the divisions. Inline, so a constant axis costs no check.
    if (glm::dot(axis, axis) == 1.0f)
        return glm::angleAxis(glm::radians(degrees), axis);
    return detail::angleAxisOfLength(degrees, axis);
}
/// Euler angles in degrees applied z first, then x, then y (about the fixed axes).
glm::quat euler(glm::vec3 degrees);
inline glm::quat euler(float x, float y, float z) {
    return euler(glm::vec3(x, y, z));
}
/// The Euler angles of `q` (z, x, y order), each in [0, 360).
glm::vec3 eulerAngles(const glm::quat& q);
/// `a` wrapped into [0, 360).
float wrapDegrees(float a);
/// The rotation whose forward is `forward` and whose up is as close to `up` as it can be;
/// identity for a zero `forward`; an `up` parallel to `forward` is replaced by another axis.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = VEC_UP);
/// Spherical interpolation along the shorter arc; t clamped to [0, 1].
glm::quat slerp(const glm::quat& a, const glm::quat& b, float t);
/// Linear interpolation; t clamped to [0, 1].
glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t);
float lerp(float a, float b, float t);
/// The angle between two rotations in degrees, in [0, 180].
float angleBetween(const glm::quat& a, const glm::quat& b);
/// The rotation taking direction `from` to direction `to`.
glm::quat fromToRotation(glm::vec3 from, glm::vec3 to);

}  // namespace engine
