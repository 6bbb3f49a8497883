#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

class GlobalController;
class CameraRigAnimator;
class PlayerAnimationV2;

/// The race camera: follows a reference object (a racer, the finish placeholder or a start
/// marker) in one of nine camera modes. Each mode has an offset, easing speeds, a shake flag
/// and a field of view; the change-camera key steps through the live or the replay list of
/// modes. It also keeps the display settings that the app applies to its window.
class CameraController : public engine::Cloneable<CameraController> {
  public:
    // Camera modes.
    static constexpr int STATIONARY = 0;
    static constexpr int STATIONARY_SLOW = 1;
    static constexpr int SIDE_RIGHT = 2;
    static constexpr int SIDE_LEFT = 3;
    static constexpr int ISOMETRIC = 4;
    static constexpr int TV = 5;
    static constexpr int FIRSTPERSON = 6;
    static constexpr int THIRDPERSON = 7;
    static constexpr int TOPDOWN = 8;
    static constexpr int MODE_COUNT = 9;

    /// The range the user's camera distance is kept in.
    static constexpr float MIN_CAMERA_DISTANCE = 0.1f;
    static constexpr float MAX_CAMERA_DISTANCE = 1.0f;
    /// Every mode's field of view.
    static constexpr int MODE_FOV = 100;
    /// The race camera's projection is widened by this factor horizontally.
    static constexpr float HORIZONTAL_MAGNIFICATION = 1.5f;

    /// Display modes as the settings window names them; any other text means full screen.
    static constexpr std::string_view DISPLAY_WINDOWED = "Windowed";
    static constexpr int WINDOWED_WIDTH = 1280;
    static constexpr int WINDOWED_HEIGHT = 720;
    static constexpr int REFRESH_RATE = 60;

    /// What the app applies to its window: the display settings last asked for.
    struct ViewSettings {
        int targetFrameRate = -1;  ///< -1: the platform's default
        int vSyncCount = 0;        ///< 0: vertical sync off
        bool fullScreen = true;    ///< exclusive full screen, else a window
        /// Window size in pixels; 0 x 0 in full screen: the screen's current resolution.
        int width = 0;
        int height = 0;
        int refreshRate = REFRESH_RATE;
        bool operator==(const ViewSettings&) const = default;
    };

    /// The fixed part of a camera mode (SIDE_RIGHT's depends on the camera distance).
    struct ModeSettings {
        bool shake = false;
        glm::vec3 posOffset{0.0f};
        float posSpeed = 0.0f;
        float rotSpeed = 0.0f;
    };
    /// The settings of `cameraMode` for camera distance `d`; false for a mode outside 0..8.
    static bool modeSettings(int cameraMode, float d, ModeSettings& out);

    /// At start-up, with the stored "Camera Distance", "Camera Gameplay Mode" and "Camera
    /// Replay Mode": keeps the distance in [0.1, 1], refocuses, remembers the two modes,
    /// widens the projection and takes the stored "Display Mode" as the view settings.
    void init(float _cameraDistance, int _cameraGameplayMode, int _cameraReplayMode);
    /// Follows `g` (may be null: the camera then holds still) in `cameraMode`; takes the
    /// mode's shake, field of view, offset and speeds. A mode outside 0..8 keeps the previous
    /// mode's values.
    void setCameraFocus(engine::Ref<engine::GameObject> g, int cameraMode);
    /// Follows a start marker by its name, "60m Start" to "400m Start"; any other name, or a
    /// marker that is not in the scene, changes nothing.
    void setCameraFocus(std::string_view s, int cameraMode);
    /// Follows the start marker of the event chosen on the setup screen, in STATIONARY.
    void setCameraFocusOnStart();
    /// Steps to the next mode of the live list (viewMode VIEW_MODE_LIVE) or the replay list,
    /// wrapping past the end; a mode not in the list steps to the list's first. The new mode
    /// is remembered as cameraGameplayMode or cameraReplayMode. An empty list changes nothing.
    void cycleCameraMode(int viewMode);
    /// The settings slider's distance, kept in [0.1, 1]; SIDE_RIGHT takes the new offsets.
    void setCameraDistance(float d);
    /// "Windowed": a 1280 x 720 window; any other text: the screen's resolution, full screen.
    /// Both at 60 Hz, the platform's frame rate and no vertical sync.
    void initViewSettings(std::string_view dm);

    /// The screen's width / height: the race camera's projection is fixed (it is magnified),
    /// so the app calls this at start and whenever the window changes size. Not positive:
    /// ignored.
    void setScreenAspect(float aspect);

    /// The start marker for an event (the wired field, else the scene's object of that name).
    engine::Ref<engine::GameObject> startMarker(int raceEvent) const;

    /// Reads the rig and the reference and works out this frame's targetPos and targetRot for
    /// the current mode (a mode outside 0..8 keeps the previous target). False when there is
    /// no rig or no reference to follow (nothing was read).
    bool updateTarget();
    /// The frame update: eases the rig towards the target, by posSpeed x dTime of the way in
    /// position and rotSpeed x dTime in rotation (both clamped to [0, 1]).
    void lateUpdate() override;
    /// max(speedHoriz^0.4, 1): how far ahead SIDE_RIGHT looks for a runner at this speed.
    static float referenceSpeedFor(float speedHoriz);

    /// The race camera's near plane; in FIRSTPERSON it stands inside the runner's head, so the
    /// plane lies beyond the head and clips it away (the track is much further).
    float nearClip = 0.1f;
    float firstPersonNearClip = 0.35f;

    // --- state --------------------------------------------------------------------------------
    int mode = STATIONARY;
    /// The modes the change-camera key visits, in order (scene data).
    std::vector<int> cameraModes_live;
    std::vector<int> cameraModes_replay;
    /// The mode's shake flag and field of view, read by the camera rig's animation.
    bool cameraShake = false;
    int fov = MODE_FOV;
    engine::Ref<GlobalController> gc;
    /// The race camera's object (hangs under the rig `t`).
    engine::Ref<engine::GameObject> camera;
    /// The camera's shake and field of view.
    engine::Ref<CameraRigAnimator> animator;
    engine::Ref<engine::GameObject> referenceObject;
    /// The reference's runner controller, if it has one (on the object or below it).
    engine::Ref<PlayerAnimationV2> referenceAnim;
    bool referenceHasAnim = false;
    /// max(horizontal speed^0.4, 1) of the reference runner, else 1.
    float referenceSpeed = 1.0f;
    /// In [0.1, 1]; SIDE_RIGHT's offset and speed depend on it.
    float cameraDistance = 0.5f;
    int cameraGameplayMode = SIDE_RIGHT;
    int cameraReplayMode = TV;
    engine::Ref<engine::GameObject> trackReferenceObject_start_60m;
    engine::Ref<engine::GameObject> trackReferenceObject_start_100m;
    engine::Ref<engine::GameObject> trackReferenceObject_start_200m;
    engine::Ref<engine::GameObject> trackReferenceObject_start_400m;
    /// The camera rig node that is moved.
    engine::Ref<engine::GameObject> t;
    glm::vec3 currentPos{0.0f};
    glm::vec3 referencePos{0.0f};
    glm::vec3 targetPos{0.0f};
    glm::quat currentRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat referenceRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat targetRot{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 posOffset{0.0f, 0.5f, -5.0f};
    float posSpeed = 7.0f;
    float rotSpeed = 0.2f;
    float dTime = 0.0f;

    /// Factor on the projection's horizontal scale (1: the engine's default projection).
    float horizontalMagnification = 1.0f;
    /// The display settings last asked for, and whether any were (the app applies them).
    ViewSettings viewSettings;
    bool viewSettingsRequested = false;

  private:
    /// FIRSTPERSON's target: the runner's head, or the reference itself when it has none.
    void followHead();
    /// Gives the race camera its field of view and the magnified projection.
    void applyProjection();
};

}  // namespace game
