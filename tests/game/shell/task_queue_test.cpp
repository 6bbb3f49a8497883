/*
 * Exercises the queue of task ids: tests add ids through the task manager, then a single doTasks
 * call on the controller works through them and leaves the queue empty. Effects are read back from
 * the preferences, the log and the list of back-end racers. The task that loads the selected
 * player depends on the player list, so the tests that use it first store a racer and show it
 * there. Nothing runs when an id is added, which lets a test change the store between queueing and
 * running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/camera/camera_controller.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/scene/racer_factory.h"
#include "game/shell/global_controller.h"
#include "game/shell/task_manager.h"
#include "game/ui/selection_list_script.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

class TaskQueueTest : public test_support::SessionTest {
  protected:
    void SetUp() override { startGame(); }

    GlobalController& gc() { return session().gc(); }
    TaskManager& tasks() { return *gc().taskManager; }

    /// Stores a new playable racer called `name` and shows it in the player list.
    std::string storePlayableRacer(const std::string& name) {
        // The object only carries the data into the store. It is saved, then destroyed, and later
        // loads build new racers from what was stored.
        auto racer = gc().racerStore().factory().makeRacer();
        auto att = racer->getComponent<PlayerAttributes>();
        att->racerName = name;
        // The suffix is fixed, so the same name gives the same id and a second call with it would
        // store under that id again.
        att->id = name + "__123456789";
        att->setPaths(0);
        gc().racerStore().saveRacer(racer, RacerStore::ALL_EVENTS, {}, false, false);
        // Destroying takes effect at the end of the frame, so att can still be read below.
        session().world().scene.destroy(racer);
        // Replaces the whole list with this one id, so the list shown next holds just the racer
        // stored last.
        session().prefs().setString(GlobalController::PLAYABLE_RACER_MEMORY, att->id);
        gc().playerSelectButtonList->init(RACE_EVENT_100M, GlobalController::PLAYABLE_RACER_MEMORY,
                                          1, 0, true, true);
        return att->id;
    }
};

// Queues three tasks with separate effects and runs them with one call, so a queue that stopped
// after its first task would leave the later preferences unchanged.
TEST_F(TaskQueueTest, RunsEveryTaskInOrderInOneCallAndEndsEmpty) {
    gc().raceManager->raceEvent = RACE_EVENT_200M;
    gc().raceManager->userPB_time = 21.5f;
    gc().cameraController->cameraGameplayMode = CameraController::TOPDOWN;
    gc().cameraController->cameraReplayMode = CameraController::ISOMETRIC;
    // The local record takes the watched racer's name.
    auto player = gc().racerStore().factory().makeRacer();
    // The record is stored as time, colon, name: 21.5 and Ann give 21.5:Ann under the key of the
    // 200m, the event set above.
    player->getComponent<PlayerAttributes>()->racerName = "Ann";
    gc().raceManager->player = player;

    tasks().addTask(TaskManager::SAVE_USER_PB);
    tasks().addTask(TaskManager::SET_USER_RECORD);
    tasks().addTask(TaskManager::SAVE_DEFAULT_CAMERA_MODES);
    gc().doTasks();

    EXPECT_TRUE(tasks().tasks.empty());
    EXPECT_FLOAT_EQ(gc().getUserPB(RACE_EVENT_200M), 21.5f);
    EXPECT_EQ(session().prefs().getString("wr_local_200m"), "21.5:Ann");
    EXPECT_EQ(session().prefs().getInt("Camera Gameplay Mode"), CameraController::TOPDOWN);
    EXPECT_EQ(session().prefs().getInt("Camera Replay Mode"), CameraController::ISOMETRIC);
}

TEST_F(TaskQueueTest, IdsWithoutWorkDoNothing) {
    // Only the keys are compared, so this shows that no preference was added or removed, not that
    // the values are the same.
    const auto before = session().prefs().keys();
    for (int id : {TaskManager::DISABLE_ANIMATION_STARTSCREEN, 9, 0, -3, 99})
        tasks().addTask(id);
    gc().doTasks();
    EXPECT_TRUE(tasks().tasks.empty());
    EXPECT_EQ(session().prefs().keys(), before);
}

// The same id queued twice loads two racers, so the queue keeps duplicates and both copies carry
// the stored racer's id.
TEST_F(TaskQueueTest, LoadsTheSelectedPlayerAsAnInactiveBackEndRacerEachTimeQueued) {
    const std::string id = storePlayableRacer("Sam");
    tasks().addTask(TaskManager::LOAD_SELECTED_PLAYER);
    tasks().addTask(TaskManager::LOAD_SELECTED_PLAYER);
    gc().doTasks();

    // Asserted first, because the loop below would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(gc().racers_backEnd.size(), 2u);
    for (const auto& racer : gc().racers_backEnd) {
        EXPECT_EQ(racer->tag(), "Player (Back End)");
        EXPECT_FALSE(racer->activeSelf());
        EXPECT_EQ(racer->parent(), gc().raceManager->RacersBackEndParent);
        const auto att = racer->getComponent<PlayerAttributes>();
        EXPECT_EQ(att->id, id);
        EXPECT_EQ(att->velMagPath->size(),
                  static_cast<std::size_t>(PlayerAttributes::DEFAULT_PATH_LENGTH));
    }
    EXPECT_FALSE(session().logRecorder()->contains("error loading racer"));
}

// A racer that fails to load must not stop the queue: the failure is logged with the racer's id,
// no back-end racer is added, and the next task runs.
TEST_F(TaskQueueTest, ARacerThatDoesNotParseIsLoggedAndTheQueueStillEndsEmpty) {
    const std::string id = storePlayableRacer("Sam");
    // The run stored for the 100m is damaged after the list was shown.
    session().prefs().setString(RacerStore::pathsKey(id, RACE_EVENT_100M), "x:0::::::");
    tasks().addTask(TaskManager::LOAD_SELECTED_PLAYER);
    tasks().addTask(TaskManager::SAVE_DEFAULT_CAMERA_MODES);
    // Written after queueing and before running, so the stored mode can match the camera's again
    // only if the save task really ran after the failed load.
    session().prefs().setInt("Camera Gameplay Mode", -1);
    gc().doTasks();

    EXPECT_TRUE(tasks().tasks.empty());
    EXPECT_TRUE(gc().racers_backEnd.empty());
    EXPECT_TRUE(session().logRecorder()->contains("error loading racer: " + id));
    // The task after the failed one still ran, and the damaged record was left as it was.
    EXPECT_EQ(session().prefs().getInt("Camera Gameplay Mode"),
              gc().cameraController->cameraGameplayMode);
    EXPECT_EQ(session().prefs().getString(RacerStore::pathsKey(id, RACE_EVENT_100M)), "x:0::::::");
}

TEST_F(TaskQueueTest, ClearingDestroysFieldAndBackEndRacersAtTheEndOfTheFrame) {
    storePlayableRacer("Sam");
    tasks().addTask(TaskManager::LOAD_SELECTED_PLAYER);
    gc().doTasks();
    // Keeps a reference of its own, because the list is emptied at once. The reference turns false
    // when the object is really destroyed, which shows the two steps apart.
    const auto racer = gc().racers_backEnd.at(0);

    tasks().addTask(TaskManager::CLEAR_RACERS_FROM_SCENE);
    gc().doTasks();
    EXPECT_TRUE(gc().racers_backEnd.empty());
    EXPECT_TRUE(racer);  // destroying takes effect at the end of the frame
    runFrames(1);
    EXPECT_FALSE(racer);
}

}  // namespace
}  // namespace game
