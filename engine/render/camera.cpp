/*
 * Builds a camera's view and projection matrices and maps world points to viewport fractions with
 * them. projectionMatrix and worldToViewportPoint both get their projection from projectionFor, so
 * an override reaches both.
 */
#include "engine/render/camera.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/transform.h"

namespace engine {

glm::mat4 Camera::perspectiveFor(float aspectRatio) const {
    // Left-handed view space (+z forward), OpenGL clip depth -1..1.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspectRatio, nearClipPlane,
                                 farClipPlane);
}

glm::mat4 Camera::projectionMatrix() const {
    return projectionFor(aspect);
}

glm::mat4 Camera::projectionFor(float aspectRatio) const {
    return projectionOverride_ ? *projectionOverride_ : perspectiveFor(aspectRatio);
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(world);
}

glm::vec3 Camera::worldToViewportPoint(glm::vec3 world, float aspectRatio) const {
    const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionFor(aspectRatio) * view;
    // In the default perspective clip.w equals view z, so a point level with the camera would
    // divide by zero; it is reported at the viewport's centre.
    if (clip.w == 0.0f)
        return {0.5f, 0.5f, view.z};
    // Maps -1..1 to 0..1, so ndc.x = -0.5 becomes 0.25.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

}  // namespace engine
