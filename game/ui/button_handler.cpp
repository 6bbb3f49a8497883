#include "game/ui/button_handler.h"

#include "game/shell/global_controller.h"
#include "game/shell/task_manager.h"

namespace game {

void ButtonHandler::queue(int taskID) {
    // The scene may wire only GlobalController; its task queue is the same one.
    engine::Ref<TaskManager> tasks = taskManager;
    if (!tasks && gc)
        tasks = gc->taskManager;
    if (tasks)
        tasks->addTask(taskID);
}

void ButtonHandler::loadSelectedGhosts() {
    queue(TaskManager::LOAD_SELECTED_RACERS);
}
void ButtonHandler::loadSelectedPlayer() {
    queue(TaskManager::LOAD_SELECTED_PLAYER);
}
void ButtonHandler::createCharacter() {
    queue(TaskManager::CREATE_RACER);
}
void ButtonHandler::clearRacersFromScene() {
    queue(TaskManager::CLEAR_RACERS_FROM_SCENE);
}

}  // namespace game
