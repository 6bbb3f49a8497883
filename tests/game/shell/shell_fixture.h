#pragma once

#include <string>

#include "engine/input/input.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_id_list.h"
#include "game/racer/racer_store.h"
#include "game/scene/racer_factory.h"
#include "game/shell/global_controller.h"
#include "game/shell/task_manager.h"
#include "game/ui/selection_button_script.h"
#include "game/ui/selection_list_script.h"
#include "tests/support/session_fixture.h"

namespace game::test_support {

/// Runs the player's racer over the line with a steady rhythm of the two legs: `pairs`
/// pairs of presses, then up to `finishWait` seconds for the results screen.
inline std::string runToTheFinish(int pairs = 60, int finishWait = 10) {
    return "wait-until race-status 3 10\nwait 0.2\n" + test_support::strides(pairs) +
           "wait-until screen \"Finish Screen\" " + std::to_string(finishWait) +
           "\nclick-if-shown \"Unlock Close Button\"\n";
}

/// A game past its start-up (the empty screen uncovered), with helpers to store racers, press
/// keys and wait for screens.
class ShellTest : public SessionTest {
  protected:
    /// Frames a faded transition takes from no cover to no cover, with a frame to spare.
    static constexpr int FADE_FRAMES = 22;

    void SetUp() override { startGame(FADE_FRAMES); }

    GlobalController& gc() { return session().gc(); }
    TaskManager& tasks() { return *gc().taskManager; }

    /// Stores a new racer called `name` (no runs yet) and lists it under `listKey`.
    std::string storeRacer(const std::string& name,
                           std::string_view listKey = RacerIdList::PLAYABLE_RACER_MEMORY) {
        auto racer = gc().racerStore().factory().makeRacer();
        auto att = racer->getComponent<PlayerAttributes>();
        att->racerName = name;
        att->id = name + "__12345678" + std::to_string(++stored_);
        att->setPaths(0);
        gc().racerStore().saveRacer(racer, RacerStore::ALL_EVENTS, {}, false, false);
        session().world().scene.destroy(racer);
        RacerIdList(session().prefs(), listKey).add(att->id);
        return att->id;
    }

    /// Rebuilds the player list from the store and selects its first racer.
    void showAndSelectFirstPlayer() {
        gc().playerSelectButtonList->init(RACE_EVENT_100M, GlobalController::PLAYABLE_RACER_MEMORY,
                                          1, 0, true, true);
        runFrames(1);  // buttons of an earlier build are destroyed at the end of the frame
        auto first = gc().playerSelectButtonList->getFirst();
        ASSERT_TRUE(first);
        first->getComponent<SelectionButtonScript>()->toggle(true);
    }

    /// Rebuilds the ghost list (every stored racer shown) and selects every racer in it.
    void showAndSelectAllGhosts() {
        gc().ghostSelectButtonList->init(RACE_EVENT_100M, GlobalController::SAVED_RACER_MEMORY, 7,
                                         0, false, true);
        runFrames(1);
        for (const auto& button : gc().ghostSelectButtonList->buttons())
            button->toggle(true);
    }

    /// What the setup screen's start does: the racers cleared, player and ghosts queued.
    void startFromSetup(bool withGhosts = false) {
        gc().clearRacersFromScene();
        tasks().addTask(TaskManager::LOAD_SELECTED_PLAYER);
        if (withGhosts)
            tasks().addTask(TaskManager::LOAD_SELECTED_RACERS);
        gc().startNewRace();
    }

    /// Runs frames until `screen` is shown and uncovered; false after `maxFrames`.
    bool runUntilScreen(const std::string& screen, int maxFrames = 200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (gc().currentScreen() == screen && gc().allowInput)
                return true;
            runFrames(1);
        }
        return false;
    }

  private:
    int stored_ = 0;
};

}  // namespace game::test_support
