#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/racer/racer_record.h"
#include "game/racer/racer_store.h"
#include "game/shell/global_controller.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/setup_manager.h"

namespace game::testing {

/// The setup screen's parts in a bare world: a GlobalController (on an inactive object, so its
/// start-up does not run), the setup manager, the camera with the four start markers, and
/// the two lists, the player list's grid holding the new-racer button.
class SetupScreenTest : public ::testing::Test {
  protected:
    SetupScreenTest() {
        world.services.prefs = &prefs;
        world.services.log = &log;
        world.services.input = &input;
        auto managers = world.scene.createObject("Managers");
        managers->setActive(false);
        gc = managers->addComponent<GlobalController>();

        setup = world.scene.createObject("Setup Manager")->addComponent<SetupManager>();
        setup->gc = gc;
        gc->setupManager = setup;
        setup->botCountText =
            world.scene.createObject("Bot Count Text")->addComponent<engine::Text>();

        camera = world.scene.createObject("Camera Controller")->addComponent<CameraController>();
        camera->gc = gc;
        gc->cameraController = camera;
        for (const char* name : {"60m Start", "100m Start", "200m Start", "400m Start"}) {
            markers.push_back(world.scene.createObject(name));
        }

        playerGrid = world.scene.createObject("Player List");
        gc->newRacerButton = world.scene.createObject("New Racer Button", playerGrid);
        player = makeList(playerGrid);
        gc->playerSelectButtonList = player;
        ghostGrid = world.scene.createObject("Ghost List");
        ghost = makeList(ghostGrid);
        gc->ghostSelectButtonList = ghost;
    }

    engine::Ref<SelectionListScript> makeList(engine::Ref<engine::GameObject> grid) {
        auto list = grid->addComponent<SelectionListScript>();
        list->grid = grid;
        list->gc = gc;
        return list;
    }

    /// Stores a racer record under `id` with the given personal bests (-1: no time).
    void storeRacer(const std::string& id, const std::string& name, std::array<float, 4> bests) {
        RacerRecord record;
        record.id = id;
        record.racerName = name;
        record.personalBests = bests;
        prefs.setString(id, record.encode().value());
    }
    /// Stores a racer record and a placeholder under each of its four paths-for-event keys.
    void storeRacerWithPaths(const std::string& id, const std::string& name,
                             std::array<float, 4> bests) {
        storeRacer(id, name, bests);
        for (int event = 0; event < RACE_EVENT_COUNT; ++event)
            prefs.setString(RacerStore::pathsKey(id, event), "paths");
    }

    /// The IDs of a list's buttons in display order, those being destroyed left out.
    static std::vector<std::string> shownIDs(const SelectionListScript& list) {
        std::vector<std::string> ids;
        for (const auto& b : list.buttons()) {
            if (!b->object().destroyRequested())
                ids.push_back(b->id);
        }
        return ids;
    }

    static std::string childText(const engine::Ref<engine::GameObject>& button, const char* name) {
        const auto child = button->findDescendant(name);
        return child ? child->getComponent<engine::Text>()->text : "<none>";
    }

    void initPlayerList(int raceEvent = RACE_EVENT_100M) {
        player->init(raceEvent, GlobalController::PLAYABLE_RACER_MEMORY, 1, 0, true, true);
    }
    void initGhostList(int raceEvent = RACE_EVENT_100M) {
        ghost->init(raceEvent, GlobalController::SAVED_RACER_MEMORY, 7, 0, false, false);
    }

    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory();
    engine::Log log;
    engine::Input input;
    std::shared_ptr<engine::LogRecorder> recorder = log.addRecorder();
    engine::World world;
    engine::Ref<GlobalController> gc;
    engine::Ref<SetupManager> setup;
    engine::Ref<CameraController> camera;
    std::vector<engine::Ref<engine::GameObject>> markers;  // by event id
    engine::Ref<engine::GameObject> playerGrid;
    engine::Ref<engine::GameObject> ghostGrid;
    engine::Ref<SelectionListScript> player;
    engine::Ref<SelectionListScript> ghost;
};

}  // namespace game::testing
