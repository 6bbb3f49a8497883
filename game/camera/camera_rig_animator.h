#pragma once

#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {
class Camera;
}

namespace game {

/// The race camera's own animation, on the camera object that hangs under the camera rig: the
/// camera mode's "shake" (a small hand-held wobble of the camera under the rig) and "fov"
/// (its field of view), and the horizontally magnified projection. The rig itself is moved by
/// CameraController; this only moves the camera relative to the rig.
///
/// The "fov" value is the horizontal field of view in degrees, before the magnification, at
/// the camera's aspect (Camera::aspect, which the app keeps at the screen's): the engine
/// camera's vertical field of view is derived from it. At 16:9, fov 100 is 67.7 degrees
/// vertically, and the 1.5 magnification leaves 76.9 degrees across the screen.
class CameraRigAnimator : public engine::Cloneable<CameraRigAnimator> {
  public:
    /// Largest wobble of the camera from its rest place, world units (a few centimetres).
    static constexpr float SHAKE_AMPLITUDE = 0.04f;
    /// Seconds the shake takes to fade in or out, so a mode change never jolts the picture.
    static constexpr float BLEND_TIME = 0.25f;
    /// Field of view kept inside this range (degrees), whatever the value asked for.
    static constexpr float MIN_FOV = 1.0f;
    static constexpr float MAX_FOV = 179.0f;

    // --- parameters, written by CameraController -------------------------------------------
    /// The mode's shake flag.
    bool shake = false;
    /// The mode's field of view: horizontal degrees before magnification.
    int fov = 100;
    /// Factor on the projection's [0][0] element (1: the engine's default projection).
    float horizontalMagnification = 1.0f;

    /// The camera's place under the rig when it does not shake (local position).
    glm::vec3 restPosition{0.0f};
    /// 0..1: how much of the wobble is shown now (follows `shake` over BLEND_TIME).
    float shakeWeight = 0.0f;

    /// The wobble at game time `seconds` at full weight: smooth, repeatable, within
    /// SHAKE_AMPLITUDE per axis.
    static glm::vec3 shakeOffset(float seconds);
    /// The engine camera's vertical field of view for a horizontal one at `aspect` (width /
    /// height), both in degrees.
    static float verticalFieldOfView(float horizontalDegrees, float aspect);
    /// Sets the field of view and the projection of `camera`: the default perspective with its
    /// [0][0] element times `magnification` (1 resets to the default).
    static void applyProjection(engine::Camera& camera, int fovValue, float magnification);

    /// Applies fov and magnification to the engine Camera on this object at once (also
    /// done every frame).
    void applyToCamera();

    void lateUpdate() override;
};

}  // namespace game
