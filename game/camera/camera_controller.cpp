/*
 * Moves a camera rig towards a target worked out from the object it follows. setCameraFocus copies
 * one mode's settings into the controller's fields and passes shake and field of view to the
 * animator; each lateUpdate then has updateTarget derive targetPos and targetRot from the rig and
 * the reference, and eases the rig part of the way there. Stepping through the modes and changing
 * the distance both go back through setCameraFocus, because the copied offset and speeds do not
 * follow cameraDistance by themselves. The rig, camera and animator are wired from outside, and
 * steps that need a null one are skipped.
 */
#include "game/camera/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math3d.h"
#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "game/camera/camera_rig_animator.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/race/race_event.h"
#include "game/race/race_manager.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"
#include "game/ui/setup_manager.h"

namespace game {

namespace {

/// Keeps a distance in range; a NaN (a damaged store) counts as the nearest setting.
float clampDistance(float d) {
    // std::clamp would hand a NaN straight back, as its comparisons with it are false, and
    // SIDE_RIGHT's offset would carry it into the rig's position.
    if (std::isnan(d))
        return CameraController::MIN_CAMERA_DISTANCE;
    return std::clamp(d, CameraController::MIN_CAMERA_DISTANCE,
                      CameraController::MAX_CAMERA_DISTANCE);
}

}  // namespace

// Leaves `out` untouched when it returns false, which is how setCameraFocus keeps the previous
// mode's values for an unknown mode.
bool CameraController::modeSettings(int cameraMode, float d, ModeSettings& out) {
    switch (cameraMode) {
        case STATIONARY:
            out = {false, {0.0f, 0.5f, -5.0f}, 7.0f, 0.2f};
            return true;
        case STATIONARY_SLOW:
            out = {false, {0.0f, 0.5f, -5.0f}, 0.05f, 0.05f};
            return true;
        // At d = 0.5 the offset is about (1.55, 1.25, 1.25) with posSpeed 12; at d = 1 it is (3.1,
        // 1.34, 2.5) with posSpeed 8. The small exponent keeps the height nearly constant while
        // the other two axes shrink in proportion.
        case SIDE_RIGHT:
            // Nearer settings bring the camera in and let it follow more briskly.
            out = {
                false, {3.1f * d, 1.34f * std::pow(d, 0.1f), 2.5f * d}, (2.0f - d) * 8.0f, 10.0f};
            return true;
        case SIDE_LEFT:
            out = {true, {-3.0f, 0.0f, 7.0f}, 4.0f, 7.0f};
            return true;
        // With posSpeed 1000 the clamped share in lateUpdate reaches 1 in any frame of a
        // millisecond or longer, so the position sticks to the target and only the rotation is
        // eased.
        case ISOMETRIC:
            out = {false, {3.0f, 2.0f, 1.0f}, 1000.0f, 10.0f};
            return true;
        case TV:
            out = {true, {5.0f, 2.0f, 3.0f}, 10.0f, 10.0f};
            return true;
        case FIRSTPERSON:
            out = {false, {0.0f, 0.0f, 0.1f}, 100.0f, 1.5f};
            return true;
        case THIRDPERSON:
            out = {true, {1.0f, 3.0f, -1.5f}, 5.0f, 2.5f};
            return true;
        case TOPDOWN:
            out = {true, {0.0f, 10.0f, 0.0f}, 100.0f, 5.0f};
            return true;
        default:
            return false;
    }
}

// The distance is set before refocusing because SIDE_RIGHT's settings are computed from it. The
// two stored modes are only remembered here; the current mode stays as it is.
void CameraController::init(float _cameraDistance, int _cameraGameplayMode, int _cameraReplayMode) {
    cameraDistance = clampDistance(_cameraDistance);
    setCameraFocus(referenceObject, mode);
    cameraGameplayMode = _cameraGameplayMode;
    cameraReplayMode = _cameraReplayMode;
    horizontalMagnification = HORIZONTAL_MAGNIFICATION;
    applyProjection();
    const engine::PreferenceStore* prefs = services().prefs;
    initViewSettings(prefs ? prefs->getString(PrefKeys::DISPLAY_MODE) : std::string());
}

void CameraController::setCameraFocus(engine::Ref<engine::GameObject> g, int cameraMode) {
    referenceObject = g;
    mode = cameraMode;
    ModeSettings settings;
    // Reads cameraDistance as it is now, so a new distance has to be stored before this call.
    if (modeSettings(cameraMode, cameraDistance, settings)) {
        cameraShake = settings.shake;
        fov = MODE_FOV;
        posOffset = settings.posOffset;
        posSpeed = settings.posSpeed;
        rotSpeed = settings.rotSpeed;
    }
    if (animator) {
        animator->shake = cameraShake;
        animator->fov = fov;
    }
    // Cleared first, so that focusing on null or on an object without a runner does not leave the
    // former runner's speed and head in use.
    referenceAnim = {};
    if (g) {
        referenceAnim = g->getComponent<PlayerAnimationV2>();
        if (!referenceAnim)
            referenceAnim = g->getComponentInChildren<PlayerAnimationV2>(true);
    }
    referenceHasAnim = static_cast<bool>(referenceAnim);
}

// With an animator the field of view comes from the animator's own copy, which setCameraFocus
// keeps equal to fov; without one the camera is set directly, and only when this is called.
void CameraController::applyProjection() {
    if (animator) {
        animator->horizontalMagnification = horizontalMagnification;
        animator->applyToCamera();
    } else if (camera) {
        if (auto engineCamera = camera->getComponent<engine::Camera>())
            CameraRigAnimator::applyProjection(*engineCamera, fov, horizontalMagnification);
    }
}

void CameraController::setScreenAspect(float aspect) {
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // values.
    if (!(aspect > 0.0f) || !camera)
        return;
    if (auto engineCamera = camera->getComponent<engine::Camera>()) {
        // Has to come before applyProjection, which derives the vertical field of view from the
        // camera's aspect.
        engineCamera->aspect = aspect;
        applyProjection();
    }
}

float CameraController::referenceSpeedFor(float speedHoriz) {
    // A runner going backwards or standing still looks ahead as far as a slow one.
    const float speed = std::max(speedHoriz, 0.0f);
    // A speed of 10 gives about 2.51, and speeds up to 1 give 1. The negative speeds cut off above
    // would make std::pow return NaN, which std::max would pass on.
    return std::max(std::pow(speed, 0.4f), 1.0f);
}

bool CameraController::updateTarget() {
    if (!t || !referenceObject)
        return false;
    const engine::Transform& rig = t->transform();
    currentPos = rig.position();
    currentRot = rig.rotation();
    const engine::Transform& reference = referenceObject->transform();
    referencePos = reference.position();
    referenceRot = reference.rotation();
    referenceSpeed = 1.0f;
    if (referenceHasAnim && referenceAnim)
        referenceSpeed = referenceSpeedFor(referenceAnim->speedHoriz);

    const glm::vec3 right = referenceRot * engine::VEC_RIGHT;
    const glm::vec3 forward = referenceRot * engine::VEC_FORWARD;
    // Overwrites the height in referencePos itself, so the lookAt(referencePos) that follows in
    // the same case aims at this height too. Swapping those two lines would aim at the reference's
    // own height.
    const auto atHeight = [this](float height) {
        referencePos.y = height;
        return referencePos;
    };
    // Looks from where the rig is now, not from targetPos, so the reference stays in view while
    // the rig is still on its way.
    const auto lookAt = [this](glm::vec3 p) {
        return engine::lookRotation(p - currentPos, engine::VEC_UP);
    };
    // Rot(O): the offset along the reference's own axes.
    const auto turned = [this] { return referenceRot * posOffset; };

    switch (mode) {
        case STATIONARY:
        case STATIONARY_SLOW:
            targetPos = referencePos + turned();
            targetRot = referenceRot;
            break;
        case SIDE_RIGHT:
            // The sideways distance grows with speed: at distance 0.5 and speed 10 it is 1.55 +
            // 2.51, about 4.06 units to the runner's right.
            targetPos = referencePos + turned() + right * referenceSpeed;
            targetRot = engine::lookRotation(-right, engine::VEC_UP);
            break;
        case SIDE_LEFT:
            targetPos = atHeight(1.0f) + turned() - right;
            targetRot = lookAt(referencePos);
            break;
        case ISOMETRIC:
            // The offset is added along the world's axes, so the camera does not swing round when
            // the reference turns, unlike the modes that use turned().
            targetPos = atHeight(0.0f) + posOffset;
            targetRot = lookAt(referencePos);
            break;
        case TV:
            targetPos = atHeight(1.0f) + posOffset;
            targetRot = lookAt(referencePos);
            break;
        case FIRSTPERSON:
            followHead();
            break;
        case THIRDPERSON:
            targetPos = atHeight(0.0f) + turned();
            targetRot = lookAt(referencePos);
            break;
        case TOPDOWN:
            // Half a unit behind the reference keeps the settled view off the exact vertical,
            // where the up vector could not fix a heading.
            targetPos = atHeight(0.0f) + posOffset - 0.5f * forward;
            targetRot = lookAt(referencePos);
            break;
        default:
            break;  // not a camera mode: the previous target stays
    }
    return true;
}

// Relies on updateTarget having checked that referenceObject is set, since the fallback
// dereferences it.
void CameraController::followHead() {
    engine::Ref<engine::GameObject> head;
    if (referenceHasAnim && referenceAnim)
        head = referenceAnim->headT;
    // A marker has no head: look from the marker itself, the way it faces.
    const engine::Transform& from = head ? head->transform() : referenceObject->transform();
    targetPos = from.position();
    targetRot = from.rotation();
}

void CameraController::lateUpdate() {
    dTime = time().deltaTime();
    if (!t)
        return;
    if (!updateTarget()) {
        // Nothing to follow (yet, or it was destroyed): the camera holds still.
        return;
    }
    // Set every frame because the mode can change between frames, and leaving FIRSTPERSON must
    // bring the ordinary near plane back.
    if (const auto lens =
            camera ? camera->getComponent<engine::Camera>() : engine::Ref<engine::Camera>())
        lens->nearClipPlane = mode == FIRSTPERSON ? firstPersonNearClip : nearClip;
    engine::Transform& rig = t->transform();
    // With posSpeed 7 and a frame of 1/60 s the rig covers about 12% of the remaining way. The
    // upper limit stops a long frame from carrying it past the target.
    const float s = std::clamp(posSpeed * dTime, 0.0f, 1.0f);
    rig.setPosition(currentPos + (targetPos - currentPos) * s);
    rig.setRotation(engine::slerp(currentRot, targetRot, rotSpeed * dTime));
}

void CameraController::setCameraFocus(std::string_view s, int cameraMode) {
    // Counts through the event numbers, so the events from 60M to 400M must stay consecutive.
    for (int event = RACE_EVENT_60M; event <= RACE_EVENT_400M; ++event) {
        if (s == std::string(eventName(event)) + " Start") {
            if (auto marker = startMarker(event))
                setCameraFocus(marker, cameraMode);
            return;
        }
    }
}

engine::Ref<engine::GameObject> CameraController::startMarker(int raceEvent) const {
    engine::Ref<engine::GameObject> wired;
    switch (raceEvent) {
        case RACE_EVENT_60M:
            wired = trackReferenceObject_start_60m;
            break;
        case RACE_EVENT_100M:
            wired = trackReferenceObject_start_100m;
            break;
        case RACE_EVENT_200M:
            wired = trackReferenceObject_start_200m;
            break;
        case RACE_EVENT_400M:
            wired = trackReferenceObject_start_400m;
            break;
        default:
            return {};
    }
    // A wired marker wins over the search by name; the result is null when neither exists, and
    // callers test for that.
    if (wired)
        return wired;
    return scene().find(std::string(eventName(raceEvent)) + " Start");
}

// The setup manager's choice goes before the global controller's own, and without a global
// controller the 100 m start is used.
void CameraController::setCameraFocusOnStart() {
    int event = RACE_EVENT_100M;
    if (gc && gc->setupManager) {
        event = gc->setupManager->selectedRaceEvent;
    } else if (gc) {
        event = gc->selectedRaceEvent;
    }
    if (!isRaceEvent(event))
        return;
    setCameraFocus(std::string(eventName(event)) + " Start", STATIONARY);
}

void CameraController::cycleCameraMode(int viewMode) {
    const bool live = viewMode == RaceManager::VIEW_MODE_LIVE;
    const std::vector<int>& modes = live ? cameraModes_live : cameraModes_replay;
    if (modes.empty())
        return;
    // With the list {2, 5, 7} and mode 5, the index found is 1 and the next mode is 7; from 7 the
    // index becomes 3 and wraps to mode 2. A list should name each mode once, as the search stops
    // at the first match.
    const auto at = std::find(modes.begin(), modes.end(), mode);
    // A mode not in the list steps to its first; past the end wraps to the first too.
    std::size_t i = at == modes.end() ? 0 : static_cast<std::size_t>(at - modes.begin()) + 1;
    if (i >= modes.size())
        i = 0;
    setCameraFocus(referenceObject, modes[i]);
    (live ? cameraGameplayMode : cameraReplayMode) = modes[i];
}

// Refocuses on the same object and mode just to recompute the settings; the rig then eases to its
// new place over the next frames.
void CameraController::setCameraDistance(float d) {
    cameraDistance = clampDistance(d);
    setCameraFocus(referenceObject, mode);
}

// Starts from default settings, so nothing of an earlier request survives. The window itself is
// not touched here: the flag tells the app that there is something to apply.
void CameraController::initViewSettings(std::string_view dm) {
    ViewSettings v;
    if (dm == DISPLAY_WINDOWED) {
        v.fullScreen = false;
        v.width = WINDOWED_WIDTH;
        v.height = WINDOWED_HEIGHT;
    }
    viewSettings = v;
    viewSettingsRequested = true;
}

}  // namespace game
