#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace engine {
class Camera;
class RenderTarget;
}  // namespace engine

namespace game {

class BigScreenCameraController;
class CameraController;
class CameraRigAnimator;
class DelayedCamera;
class RaceManager;

/// Builds the race camera and the big-screen camera into the scene and wires them into the
/// camera controller. Call it once the start markers exist: the rig starts at the 100m start's
/// stationary view, where the start-up camera looks.
class CameraRigBuilder {
  public:
    /// Near enough that the first-person view inside a runner's head shows the track.
    static constexpr float RACE_CAMERA_NEAR = 0.1f;
    /// Beyond the far end of the stadium seen from any point of the track.
    static constexpr float RACE_CAMERA_FAR = 1000.0f;
    /// The big screen's picture, 16:9 and small: the screen is far across the stadium and
    /// covers a few hundred pixels of a 720p window at most, so more pixels would not show.
    static constexpr int BIG_SCREEN_WIDTH = 384;
    static constexpr int BIG_SCREEN_HEIGHT = 216;
    /// The picture is drawn every second frame (30 a second at 60): a broadcast picture
    /// that far away looks as smooth, and the stadium is not drawn twice in every frame.
    static constexpr int BIG_SCREEN_RENDER_INTERVAL = 2;
    /// A broadcast zoom: the runner fills a good part of the big screen from the stands.
    static constexpr float BIG_SCREEN_FIELD_OF_VIEW = 30.0f;
    /// On a raised stand at the foot of the home straight's stand, level with the straight's
    /// middle: close enough that a runner fills the picture, below the seats' line of sight.
    static constexpr glm::vec3 BIG_SCREEN_CAMERA_POSITION{79.0f, 6.0f, 100.0f};
    /// The screen: 16:9 like its picture, big enough to read from the far side of the track.
    static constexpr float BIG_SCREEN_DISPLAY_WIDTH = 16.0f;
    /// In the infield, facing the home straight, its bottom edge well above a runner's head.
    /// Behind the runners in the side views of the straight's middle.
    static constexpr glm::vec3 BIG_SCREEN_DISPLAY_POSITION{30.0f, 9.0f, 100.0f};
    /// The frame around the picture and its depth, world units.
    static constexpr float BIG_SCREEN_FRAME_BORDER = 0.4f;
    static constexpr float BIG_SCREEN_FRAME_DEPTH = 0.5f;
    /// The screen's own layer: the big-screen camera leaves it out, so it never films the
    /// picture it is drawing into.
    static constexpr int BIG_SCREEN_LAYER = 1;
    /// The big screen shows the race this late, as a stadium's screen shows the broadcast.
    static constexpr float BIG_SCREEN_DELAY = 0.5f;
    /// The fastest displays refresh at 240 Hz; the frame cap follows the display, so the
    /// delay ring never needs more frames than this rate over the delay.
    static constexpr int BIG_SCREEN_MAX_FRAME_RATE = 240;

    /// What was built.
    struct Rig {
        /// The rig node the controller moves ("Camera Rig", a root).
        engine::Ref<engine::GameObject> rig;
        /// "Race Camera" under the rig: the engine Camera and the rig animator.
        engine::Ref<engine::GameObject> camera;
        engine::Ref<engine::Camera> raceCamera;
        engine::Ref<CameraRigAnimator> animator;
        /// "Big Screen Camera" (a root): draws into bigScreenTarget.
        engine::Ref<engine::GameObject> bigScreenCamera;
        engine::Ref<BigScreenCameraController> bigScreenController;
        /// The big-screen camera's live picture.
        std::shared_ptr<engine::RenderTarget> bigScreenTarget;
        /// On the big-screen camera: keeps its pictures and shows them BIG_SCREEN_DELAY late.
        engine::Ref<DelayedCamera> bigScreenDelay;
        /// "Big Screen" (a root): the picture on a framed screen in the infield.
        engine::Ref<engine::GameObject> bigScreenDisplay;
    };

    /// Builds both cameras and the big screen; sets the controller's t, camera and animator and the
    /// big-screen controller's raceManager (may be null: the big screen then holds still).
    static Rig build(engine::Scene& scene, CameraController& controller,
                     engine::Ref<RaceManager> raceManager);
};

}  // namespace game
