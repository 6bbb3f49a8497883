#include "game/camera/camera_rig_animator.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"

namespace game {

namespace {

constexpr float TWO_PI = 6.28318530718f;

/// One axis of the wobble: two slow sines at unrelated frequencies (Hz), weights summing to
/// 1, so it never repeats visibly and never leaves [-1, 1].
float wobble(float seconds, float f1, float f2, float phase) {
    return 0.65f * std::sin(TWO_PI * f1 * seconds + phase) +
           0.35f * std::sin(TWO_PI * f2 * seconds + 2.0f * phase);
}

}  // namespace

glm::vec3 CameraRigAnimator::shakeOffset(float seconds) {
    return SHAKE_AMPLITUDE * glm::vec3(wobble(seconds, 1.13f, 2.71f, 0.0f),
                                       wobble(seconds, 1.57f, 3.19f, 1.3f),
                                       0.5f * wobble(seconds, 0.83f, 2.23f, 2.1f));
}

float CameraRigAnimator::verticalFieldOfView(float horizontalDegrees, float aspect) {
    const float h = std::clamp(horizontalDegrees, MIN_FOV, MAX_FOV);
    const float a = aspect > 0.0f ? aspect : 1.0f;
    const float v = glm::degrees(2.0f * std::atan(std::tan(glm::radians(h) * 0.5f) / a));
    return std::clamp(v, MIN_FOV, MAX_FOV);
}

void CameraRigAnimator::applyProjection(engine::Camera& camera, int fovValue, float magnification) {
    camera.fieldOfView = verticalFieldOfView(static_cast<float>(fovValue), camera.aspect);
    camera.resetProjectionMatrix();
    if (magnification == 1.0f)
        return;
    glm::mat4 projection = camera.projectionMatrix();
    projection[0][0] *= magnification;
    camera.setProjectionMatrix(projection);
}

void CameraRigAnimator::applyToCamera() {
    if (auto camera = getComponent<engine::Camera>())
        applyProjection(*camera, fov, horizontalMagnification);
}

void CameraRigAnimator::lateUpdate() {
    const float dt = time().deltaTime();
    const float step = BLEND_TIME > 0.0f ? std::clamp(dt / BLEND_TIME, 0.0f, 1.0f) : 1.0f;
    const float goal = shake ? 1.0f : 0.0f;
    shakeWeight += std::clamp(goal - shakeWeight, -step, step);
    transform().localPosition =
        restPosition + shakeWeight * shakeOffset(time().timeSinceSceneStart());
    // Every frame, so an aspect the app changed, or a new fov, reaches the override at once.
    applyToCamera();
}

}  // namespace game
