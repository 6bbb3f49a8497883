#include "engine/core/math3d.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

namespace {

constexpr float RAD_TO_DEG = 57.295779513082320876798f;

float clamp01(float t) {
    return std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

glm::quat detail::angleAxisOfLength(float degrees, glm::vec3 axis) {
    const float len = glm::length(axis);
    if (len <= 0.0f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

glm::quat euler(glm::vec3 degrees) {
    // z first, then x, then y about the fixed axes: q = qy * qx * qz.
    return angleAxis(degrees.y, VEC_UP) * angleAxis(degrees.x, VEC_RIGHT) *
           angleAxis(degrees.z, VEC_FORWARD);
}

float wrapDegrees(float a) {
    // fmod gives back any value inside (-360, 360) exactly: only larger ones need it.
    float w = std::fabs(a) < 360.0f ? a : std::fmod(a, 360.0f);
    if (w < 0.0f)
        w += 360.0f;
    if (w >= 360.0f)
        w = 0.0f;  // a tiny negative rounds up to 360
    return w;
}

glm::vec3 eulerAngles(const glm::quat& q) {
    // R = Ry(y) Rx(x) Rz(z); with R(row, col): R(1,2) = -sin x, R(0,2) / R(2,2) = tan y,
    // R(1,0) / R(1,1) = tan z. GLM matrices are column-major: m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    if (std::abs(sx) < 0.9999995f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll and yaw share one axis, put it all in yaw.
        x = sx > 0.0f ? 1.57079632679f : -1.57079632679f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees(x * RAD_TO_DEG), wrapDegrees(y * RAD_TO_DEG), wrapDegrees(z * RAD_TO_DEG)};
}

glm::quat lookRotation(glm::vec3 forward, glm::vec3 up) {
    const float flen = glm::length(forward);
    if (flen <= 1e-12f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 z = forward / flen;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) <= 1e-6f) {
        // Up parallel to forward: keep world right (or forward) as the right axis, made
        // perpendicular to the new forward.
        const glm::vec3 h = std::abs(z.x) < 0.9f ? VEC_RIGHT : VEC_FORWARD;
        x = h - z * glm::dot(h, z);
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat slerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float t) {
    const float c = clamp01(t);
    return a + (b - a) * c;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

float angleBetween(const glm::quat& a, const glm::quat& b) {
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * RAD_TO_DEG;
}

glm::quat fromToRotation(glm::vec3 from, glm::vec3 to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf <= 0.0f || lt <= 0.0f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 f = from / lf, t = to / lt;
    const float d = glm::dot(f, t);
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis perpendicular to `from`.
        glm::vec3 axis = glm::cross(VEC_RIGHT, f);
        if (glm::length(axis) < 1e-6f)
            axis = glm::cross(VEC_UP, f);
        return glm::angleAxis(3.14159265358979f, glm::normalize(axis));
    }
    const glm::vec3 c = glm::cross(f, t);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

}  // namespace engine
