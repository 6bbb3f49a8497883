/*
 * Assembles two camera setups in the scene: the race camera on a rig that the given controller
 * will move, and a stadium screen fed by a second camera through a texture. The controller is
 * wired to the new rig, camera and animator on the way, so its focus and frame updates have
 * something to act on. The second camera, the delay component and the picture's material share one
 * render target. The screen's objects sit on a layer of their own, which the second camera leaves
 * out.
 */
#include "game/camera/camera_rig_builder.h"

#include "engine/core/math3d.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_target.h"
#include "game/camera/big_screen_camera_controller.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_rig_animator.h"
#include "game/camera/delayed_camera.h"
#include "game/race/race_event.h"
#include "game/race/race_manager.h"
#include "game/scene/track_layout.h"

namespace game {

namespace {

/// Puts the rig where STATIONARY would bring it for `marker`, so the first picture already
/// shows the start instead of flying in slowly from the world's origin.
void placeAtStationaryView(engine::Transform& rig, const engine::GameObject& marker,
                           float cameraDistance) {
    CameraController::ModeSettings stationary;
    // The result needs no check because STATIONARY is a known mode, and its settings do not vary
    // with the distance.
    CameraController::modeSettings(CameraController::STATIONARY, cameraDistance, stationary);
    const engine::Transform& m = marker.transform();
    // The same sum as updateTarget's STATIONARY case, so the controller finds the rig already at
    // its target. For an unturned marker at the origin this is (0, 0.5, -5).
    rig.setPosition(m.position() + m.rotation() * stationary.posOffset);
    rig.setRotation(m.rotation());
}

/// The screen's housing: dark, so the picture stands out from the sky behind it.
constexpr glm::vec4 FRAME_COLOUR{0.08f, 0.08f, 0.09f, 1.0f};

/// The framed screen showing `target`, facing world -x (towards the home straight).
engine::Ref<engine::GameObject> buildDisplay(engine::Scene& scene,
                                             std::shared_ptr<engine::Material> picture,
                                             float aspect) {
    const float width = CameraRigBuilder::BIG_SCREEN_DISPLAY_WIDTH;
    // The height follows from the target's aspect, so the picture is not stretched: a width of 16
    // at 16:9 would give a height of 9.
    const glm::vec2 size{width, width / aspect};
    auto display = scene.createObject("Big Screen");
    // Raised by half its height, so the position constant marks the lower edge of the picture and
    // not its centre.
    display->transform().setPosition(CameraRigBuilder::BIG_SCREEN_DISPLAY_POSITION +
                                     glm::vec3(0.0f, 0.5f * size.y, 0.0f));
    // The quad faces its own -z: turn that towards +x, where the straight is.
    display->transform().setRotation(engine::lookRotation(-engine::VEC_RIGHT));

    auto screen = scene.createObject("Big Screen Picture", display);
    screen->addComponent<engine::MeshRenderer>(engine::Mesh::quad(size), picture)->layer =
        CameraRigBuilder::BIG_SCREEN_LAYER;

    // Doubled because the box is centred on the picture, and the border has to show on both sides.
    const float border = 2.0f * CameraRigBuilder::BIG_SCREEN_FRAME_BORDER;
    const float depth = CameraRigBuilder::BIG_SCREEN_FRAME_DEPTH;
    auto frame = scene.createObject("Big Screen Frame", display);
    // Just behind the picture, so the picture is never hidden in it.
    frame->transform().localPosition = {0.0f, 0.0f, 0.5f * depth + 0.01f};
    frame
        ->addComponent<engine::MeshRenderer>(
            engine::Mesh::box({size.x + border, size.y + border, depth}),
            std::make_shared<engine::Material>(FRAME_COLOUR))
        ->layer = CameraRigBuilder::BIG_SCREEN_LAYER;
    return display;
}

}  // namespace

// Needs to run before the controller's init, whose applyProjection would otherwise find neither
// animator nor camera. A null race manager is accepted: the big screen's camera then holds still.
CameraRigBuilder::Rig CameraRigBuilder::build(engine::Scene& scene, CameraController& controller,
                                              engine::Ref<RaceManager> raceManager) {
    Rig out;
    out.rig = scene.createObject("Camera Rig");
    out.camera = scene.createObject("Race Camera", out.rig);
    out.raceCamera = out.camera->addComponent<engine::Camera>();
    out.raceCamera->nearClipPlane = RACE_CAMERA_NEAR;
    // The controller writes its own nearClip to the camera every frame, so without this line its
    // default would replace the value set above.
    controller.nearClip = RACE_CAMERA_NEAR;
    out.raceCamera->farClipPlane = RACE_CAMERA_FAR;
    out.animator = out.camera->addComponent<CameraRigAnimator>();
    // Copied by hand because setCameraFocus passes these on only to an animator that is already
    // wired, and this one is not yet.
    out.animator->fov = controller.fov;
    out.animator->shake = controller.cameraShake;
    out.animator->applyToCamera();

    controller.t = out.rig;
    controller.camera = out.camera;
    controller.animator = out.animator;
    // Runs after the wiring but needs the marker to be wired or in the scene already; without one
    // the rig stays where it was created.
    if (auto marker = controller.startMarker(RACE_EVENT_100M))
        placeAtStationaryView(out.rig->transform(), *marker, controller.cameraDistance);

    out.bigScreenTarget =
        std::make_shared<engine::RenderTarget>(BIG_SCREEN_WIDTH, BIG_SCREEN_HEIGHT);
    out.bigScreenCamera = scene.createObject("Big Screen Camera");
    auto bigScreen = out.bigScreenCamera->addComponent<engine::Camera>();
    bigScreen->fieldOfView = BIG_SCREEN_FIELD_OF_VIEW;
    // Taken from the texture and not from the window, so resizing the window does not distort the
    // big screen's picture.
    bigScreen->aspect = out.bigScreenTarget->aspect();
    bigScreen->targetTexture = out.bigScreenTarget;
    bigScreen->renderInterval = BIG_SCREEN_RENDER_INTERVAL;
    bigScreen->simpleShading = true;
    bigScreen->depth = -1;
    // Clears just the screen's own bit: layer 5, for example, would remove 0x20 from the mask.
    // Otherwise the camera could film the screen showing its own picture.
    bigScreen->cullingMask &= ~(1u << BIG_SCREEN_LAYER);
    out.bigScreenCamera->transform().setPosition(BIG_SCREEN_CAMERA_POSITION);
    // The view the camera keeps until its controller has a racer to turn to: a point half of
    // FINISH_Z along z from the 100 m start marker.
    out.bigScreenCamera->transform().lookAt(TrackLayout::startMarkerPosition(RACE_EVENT_100M) +
                                            glm::vec3(0.0f, 0.0f, 0.5f * TrackLayout::FINISH_Z));
    out.bigScreenController = out.bigScreenCamera->addComponent<BigScreenCameraController>();
    out.bigScreenController->raceManager = raceManager;
    // The big screen runs a broadcast's half second behind the live race.
    auto picture = std::make_shared<engine::Material>(glm::vec4(1.0f),
                                                      std::string(engine::Material::SHADER_UNLIT));
    picture->name = "Big Screen Picture";
    picture->renderTexture = out.bigScreenTarget;
    out.bigScreenDelay = out.bigScreenCamera->addComponent<DelayedCamera>();
    out.bigScreenDelay->renderCamera = bigScreen;
    out.bigScreenDelay->delay = BIG_SCREEN_DELAY;
    out.bigScreenDelay->maxFrameRate = BIG_SCREEN_MAX_FRAME_RATE;
    out.bigScreenDelay->renderTexture = out.bigScreenTarget;
    // This is the same material object that buildDisplay puts on the quad below, so a change the
    // delay makes to it shows on the screen.
    out.bigScreenDelay->display = picture;
    out.bigScreenDisplay = buildDisplay(scene, picture, out.bigScreenTarget->aspect());
    return out;
}

}  // namespace game
