#pragma once

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/core/math3d.h"

namespace engine {

/// Single angles of eulerAngles(q), in degrees in [0, 360), bit for bit what it gives: the same
/// matrix entries and branches, without the trigonometric calls of the angles not wanted (the
/// runners read a pitch or a heading in every physics step).
namespace euler_parts {

inline constexpr float RAD_TO_DEG = 57.295779513082320876798f;
inline constexpr float GIMBAL = 0.9999995f;  // |sin x| from which roll and yaw share an axis

inline glm::mat3 rotationMatrix(const glm::quat& q) {
    return glm::mat3_cast(glm::normalize(q));
}

inline float sinX(const glm::mat3& m) {
    return std::clamp(-m[2][1], -1.0f, 1.0f);
}

inline float pitch(const glm::mat3& m) {
    const float sx = sinX(m);
    const float x =
        std::abs(sx) < GIMBAL ? std::asin(sx) : (sx > 0.0f ? 1.57079632679f : -1.57079632679f);
    return wrapDegrees(x * RAD_TO_DEG);
}

}  // namespace euler_parts

/// eulerAngles(q).x
inline float eulerX(const glm::quat& q) {
    return euler_parts::pitch(euler_parts::rotationMatrix(q));
}

/// eulerAngles(q).y
inline float eulerY(const glm::quat& q) {
    const glm::mat3 m = euler_parts::rotationMatrix(q);
    const float y = std::abs(euler_parts::sinX(m)) < euler_parts::GIMBAL
                        ? std::atan2(m[2][0], m[2][2])
                        : std::atan2(-m[0][2], m[0][0]);
    return wrapDegrees(y * euler_parts::RAD_TO_DEG);
}

/// eulerAngles(q) with y left 0.
inline glm::vec3 eulerXZ(const glm::quat& q) {
    const glm::mat3 m = euler_parts::rotationMatrix(q);
    const float z =
        std::abs(euler_parts::sinX(m)) < euler_parts::GIMBAL ? std::atan2(m[0][1], m[1][1]) : 0.0f;
    return {euler_parts::pitch(m), 0.0f, wrapDegrees(z * euler_parts::RAD_TO_DEG)};
}

}  // namespace engine
