#include "game/camera/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/prefs/preference_store.h"
#include "game/race/race_event.h"
#include "game/race/race_manager.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"
#include "game/ui/setup_manager.h"

namespace game {

namespace {

/// Keeps a distance in range; a NaN (a damaged store) counts as the nearest setting.
float clampDistance(float d) {
    if (std::isnan(d))
        return CameraController::MIN_CAMERA_DISTANCE;
    return std::clamp(d, CameraController::MIN_CAMERA_DISTANCE,
                      CameraController::MAX_CAMERA_DISTANCE);
}

}  // namespace

bool CameraController::modeSettings(int cameraMode, float d, ModeSettings& out) {
    switch (cameraMode) {
        case STATIONARY:
            out = {false, {0.0f, 0.5f, -5.0f}, 7.0f, 0.2f};
            return true;
        case STATIONARY_SLOW:
            out = {false, {0.0f, 0.5f, -5.0f}, 0.05f, 0.05f};
            return true;
        case SIDE_RIGHT:
            // Nearer settings bring the camera in and let it follow more briskly.
            out = {
                false, {3.1f * d, 1.34f * std::pow(d, 0.1f), 2.5f * d}, (2.0f - d) * 8.0f, 10.0f};
            return true;
        case SIDE_LEFT:
            out = {true, {-3.0f, 0.0f, 7.0f}, 4.0f, 7.0f};
            return true;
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

void CameraController::init(float _cameraDistance, int _cameraGameplayMode, int _cameraReplayMode) {
    cameraDistance = clampDistance(_cameraDistance);
    setCameraFocus(referenceObject, mode);
    cameraGameplayMode = _cameraGameplayMode;
    cameraReplayMode = _cameraReplayMode;
    horizontalMagnification = HORIZONTAL_MAGNIFICATION;
    const engine::PreferenceStore* prefs = services().prefs;
    initViewSettings(prefs ? prefs->getString(PrefKeys::DISPLAY_MODE) : std::string());
}

void CameraController::setCameraFocus(engine::Ref<engine::GameObject> g, int cameraMode) {
    referenceObject = g;
    mode = cameraMode;
    ModeSettings settings;
    if (modeSettings(cameraMode, cameraDistance, settings)) {
        cameraShake = settings.shake;
        fov = MODE_FOV;
        posOffset = settings.posOffset;
        posSpeed = settings.posSpeed;
        rotSpeed = settings.rotSpeed;
    }
    // The runners' controller is not part of the game yet: every reference is a plain object.
    referenceHasAnim = false;
}

void CameraController::setCameraFocus(std::string_view s, int cameraMode) {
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
    if (wired)
        return wired;
    return scene().find(std::string(eventName(raceEvent)) + " Start");
}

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
    const auto at = std::find(modes.begin(), modes.end(), mode);
    // A mode not in the list steps to its first; past the end wraps to the first too.
    std::size_t i = at == modes.end() ? 0 : static_cast<std::size_t>(at - modes.begin()) + 1;
    if (i >= modes.size())
        i = 0;
    setCameraFocus(referenceObject, modes[i]);
    (live ? cameraGameplayMode : cameraReplayMode) = modes[i];
}

void CameraController::setCameraDistance(float d) {
    cameraDistance = clampDistance(d);
    setCameraFocus(referenceObject, mode);
}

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
