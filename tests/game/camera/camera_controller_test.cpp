/*
 * Checks the camera controller's own state: mode cycling, the distance clamp, the values each mode
 * loads, focus by marker name and what init stores. No rig is built and no frame is run; each test
 * calls the controller and reads its public fields straight back. The fixture supplies in-memory
 * preferences and the four start markers, which are both focus targets and the objects found by
 * name.
 */
#include "game/camera/camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/race/race_manager.h"

namespace game {
namespace {

using CC = CameraController;

class CameraControllerTest : public ::testing::Test {
  protected:
    CameraControllerTest() {
        world.services.prefs = &prefs;
        camera = world.scene.createObject("Camera Controller")->addComponent<CameraController>();
        // The order of the names is a contract: markers is indexed with the race event constants,
        // so "100m Start" must sit at RACE_EVENT_100M.
        for (const char* name : {"60m Start", "100m Start", "200m Start", "400m Start"}) {
            markers.push_back(world.scene.createObject(name));
        }
    }

    // Declared before world, so it is built earlier and destroyed later. The world's services hold
    // its address.
    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory();
    engine::World world;
    engine::Ref<CameraController> camera;
    std::vector<engine::Ref<engine::GameObject>> markers;  // by event id
};

TEST_F(CameraControllerTest, CyclingStepsThroughTheListOfTheViewMode) {
    struct Case {
        std::vector<int> live, replay;
        int from, viewMode, expected;
    };
    const int LIVE = RaceManager::VIEW_MODE_LIVE;
    const int REPLAY = RaceManager::VIEW_MODE_REPLAY;
    // The step goes to the entry after the current mode and wraps from the last to the first. A
    // mode that is not in the list starts at the first entry, and a list of one stays where it is.
    const Case cases[] = {
        {{CC::SIDE_RIGHT, CC::TV, CC::THIRDPERSON}, {}, CC::SIDE_RIGHT, LIVE, CC::TV},
        {{CC::SIDE_RIGHT, CC::TV, CC::THIRDPERSON}, {}, CC::THIRDPERSON, LIVE, CC::SIDE_RIGHT},
        {{CC::SIDE_RIGHT, CC::TV, CC::THIRDPERSON}, {}, CC::STATIONARY_SLOW, LIVE, CC::SIDE_RIGHT},
        {{CC::TOPDOWN}, {}, CC::TOPDOWN, LIVE, CC::TOPDOWN},
        {{CC::SIDE_RIGHT}, {CC::TV, CC::ISOMETRIC}, CC::TV, REPLAY, CC::ISOMETRIC},
        {{CC::SIDE_RIGHT}, {CC::TV, CC::ISOMETRIC}, CC::SIDE_RIGHT, REPLAY, CC::TV},
        // An empty list leaves the mode as it is.
        {{}, {}, CC::SIDE_LEFT, LIVE, CC::SIDE_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " view " << c.viewMode);
        camera->cameraModes_live = c.live;
        camera->cameraModes_replay = c.replay;
        camera->setCameraFocus(markers[RACE_EVENT_100M], c.from);
        // Reset after setCameraFocus, so any value other than -1 further down was written by
        // cycleCameraMode.
        camera->cameraGameplayMode = -1;
        camera->cameraReplayMode = -1;

        camera->cycleCameraMode(c.viewMode);

        EXPECT_EQ(camera->mode, c.expected);
        EXPECT_EQ(camera->referenceObject, markers[RACE_EVENT_100M]);
        // An empty list must leave both remembered modes alone. Otherwise just the field for the
        // view mode in use takes the new mode, and the other stays at -1.
        const bool changed = !(c.viewMode == LIVE ? c.live : c.replay).empty();
        EXPECT_EQ(camera->cameraGameplayMode, changed && c.viewMode == LIVE ? c.expected : -1);
        EXPECT_EQ(camera->cameraReplayMode, changed && c.viewMode == REPLAY ? c.expected : -1);
    }
}

TEST_F(CameraControllerTest, DistanceIsKeptBetweenOneTenthAndOne) {
    struct Case {
        float given, kept;
    };
    // Comparisons with NaN are false, so the clamp has to be written so that NaN lands on 0.1.
    // Many orderings of min and max would let it through.
    const Case cases[] = {{5.0f, 1.0f},  {0.0f, 0.1f},
                          {-2.0f, 0.1f}, {0.5f, 0.5f},
                          {1.0f, 1.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        camera->init(c.given, CC::SIDE_RIGHT, CC::TV);
        EXPECT_EQ(camera->cameraDistance, c.kept);
        // init has already stored the expected value. Moving to 0.3 first proves that
        // setCameraDistance sets it again by itself.
        camera->setCameraDistance(0.3f);
        camera->setCameraDistance(c.given);
        EXPECT_EQ(camera->cameraDistance, c.kept);
    }
}

TEST_F(CameraControllerTest, SideRightTakesItsOffsetFromTheDistance) {
    camera->setCameraFocus(markers[RACE_EVENT_100M], CC::SIDE_RIGHT);
    // 5 is clamped to 1, the distance at which the full offset and the base speed of 8 apply.
    camera->setCameraDistance(5.0f);
    EXPECT_EQ(camera->posOffset, glm::vec3(3.1f, 1.34f, 2.5f));
    EXPECT_EQ(camera->posSpeed, 8.0f);

    camera->setCameraDistance(0.1f);
    // The sideways offset shrinks in proportion to the distance, to 0.31, while the height uses
    // its 0.1th power and only drops from 1.34 to about 1.06. The speed rises from 8 to 15.2.
    EXPECT_FLOAT_EQ(camera->posOffset.x, 3.1f * 0.1f);
    EXPECT_FLOAT_EQ(camera->posOffset.y, 1.34f * std::pow(0.1f, 0.1f));
    EXPECT_FLOAT_EQ(camera->posSpeed, 1.9f * 8.0f);
    EXPECT_FALSE(camera->cameraShake);
    EXPECT_EQ(camera->fov, 100);

    // Another mode ignores the distance; a mode outside the table keeps the last values.
    camera->setCameraFocus(markers[RACE_EVENT_100M], CC::TV);
    EXPECT_EQ(camera->posOffset, glm::vec3(5.0f, 2.0f, 3.0f));
    EXPECT_TRUE(camera->cameraShake);
    camera->setCameraFocus(markers[RACE_EVENT_100M], 42);
    // The unknown mode is stored, yet the offset still comes from TV, the mode before it.
    EXPECT_EQ(camera->mode, 42);
    EXPECT_EQ(camera->posOffset, glm::vec3(5.0f, 2.0f, 3.0f));
}

TEST_F(CameraControllerTest, FocusByNameFindsTheStartMarker) {
    camera->setCameraFocus("100m Start", CC::STATIONARY_SLOW);
    EXPECT_EQ(camera->referenceObject, markers[RACE_EVENT_100M]);
    EXPECT_EQ(camera->mode, CC::STATIONARY_SLOW);
    EXPECT_EQ(camera->posSpeed, 0.05f);

    // Other names change nothing.
    camera->setCameraFocus("50m Start", CC::TV);
    // "50m Start" looks like a marker name but matches no event. Both calls must leave reference
    // and mode untouched, even though the mode they pass is valid.
    camera->setCameraFocus("Finish", CC::TV);
    EXPECT_EQ(camera->referenceObject, markers[RACE_EVENT_100M]);
    EXPECT_EQ(camera->mode, CC::STATIONARY_SLOW);

    // A wired marker wins over the scene's object of that name.
    auto wired = world.scene.createObject("Wired 400m Marker");
    camera->trackReferenceObject_start_400m = wired;
    camera->setCameraFocus("400m Start", CC::STATIONARY);
    EXPECT_EQ(camera->referenceObject, wired);
}

TEST_F(CameraControllerTest, InitKeepsTheModesAndTheDisplaySettings) {
    struct Case {
        const char* displayMode;
        CC::ViewSettings expected;
    };
    const Case cases[] = {
        {"Windowed", {-1, 0, false, 1280, 720, 60}},
        {"Full screen", {-1, 0, true, 0, 0, 60}},
        {"", {-1, 0, true, 0, 0, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayMode);
        // Written before init, which reads the preference and turns it into the view settings
        // checked below.
        prefs.setString("Display Mode", c.displayMode);
        camera->setCameraFocus("100m Start", CC::STATIONARY_SLOW);

        // The second and third arguments are remembered as the gameplay and replay modes. They do
        // not switch the camera, which stays on the mode it was focused with.
        camera->init(0.5f, CC::SIDE_LEFT, CC::TOPDOWN);

        EXPECT_EQ(camera->cameraGameplayMode, CC::SIDE_LEFT);
        EXPECT_EQ(camera->cameraReplayMode, CC::TOPDOWN);
        // init refocuses on what the camera already follows.
        EXPECT_EQ(camera->mode, CC::STATIONARY_SLOW);
        EXPECT_EQ(camera->referenceObject, markers[RACE_EVENT_100M]);
        EXPECT_EQ(camera->horizontalMagnification, 1.5f);
        EXPECT_TRUE(camera->viewSettingsRequested);
        EXPECT_EQ(camera->viewSettings, c.expected);
    }
}

}  // namespace
}  // namespace game
