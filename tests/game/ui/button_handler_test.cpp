/*
 * Checks how many bots fit beside the chosen ghosts, and that a press on each setup button puts
 * exactly one task number in TaskManager's queue. The queue is read right after the press with no
 * frame run between, so the queueing is tested and not the work behind the task.
 */
#include "game/ui/button_handler.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/shell/task_manager.h"
#include "tests/game/ui/setup_fixture.h"

namespace game::testing {
namespace {

TEST(ButtonHandlerBots, TheChosenCountIsCutToTheLanesLeft) {
    struct Case {
        int botCount, ghosts, bots;
    };
    // Seven places are shared: 7 bots with 3 ghosts are cut to 4, -1 is raised to 0, and with 9
    // ghosts the room left counts as 0, not -2.
    const Case cases[] = {
        {7, 0, 7}, {3, 0, 3}, {0, 0, 0},  {7, 3, 4}, {4, 3, 4},
        {7, 7, 0}, {2, 7, 0}, {-1, 0, 0}, {9, 0, 7}, {3, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.botCount << " bots, " << c.ghosts << " ghosts");
        EXPECT_EQ(ButtonHandler::botsFor(c.botCount, c.ghosts), c.bots);
    }
}

class ButtonHandlerTest : public SetupScreenTest {
  protected:
    ButtonHandlerTest() {
        tasks = world.scene.createObject("Task Manager")->addComponent<TaskManager>();
        gc->taskManager = tasks;
        handler = world.scene.createObject("Button Handler")->addComponent<ButtonHandler>();
        handler->gc = gc;
    }
    engine::Ref<TaskManager> tasks;
    engine::Ref<ButtonHandler> handler;
};

TEST_F(ButtonHandlerTest, EachButtonQueuesItsTask) {
    struct Case {
        std::function<void(ButtonHandler&)> press;
        int task;
    };
    const Case cases[] = {
        {&ButtonHandler::loadSelectedGhosts, TaskManager::LOAD_SELECTED_RACERS},
        {&ButtonHandler::loadSelectedPlayer, TaskManager::LOAD_SELECTED_PLAYER},
        {&ButtonHandler::createCharacter, TaskManager::CREATE_RACER},
        {&ButtonHandler::clearRacersFromScene, TaskManager::CLEAR_RACERS_FROM_SCENE},
    };
    // Through GlobalController's queue, then through the handler's own wiring.
    for (bool ownQueue : {false, true}) {
        // An empty Ref makes the handler use gc->taskManager, which is the same object, so both
        // passes read their result from tasks.
        handler->taskManager = ownQueue ? tasks : engine::Ref<TaskManager>();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.task);
            tasks->tasks.clear();
            c.press(*handler);
            EXPECT_EQ(tasks->tasks, std::vector<int>{c.task});
        }
    }
}

}  // namespace
}  // namespace game::testing
