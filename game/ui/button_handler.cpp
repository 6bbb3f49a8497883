#include "game/ui/button_handler.h"

#include <algorithm>

#include "engine/core/services.h"
#include "engine/log/log.h"
#include "game/shell/global_controller.h"
#include "game/shell/task_manager.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/setup_manager.h"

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

int ButtonHandler::botsFor(int botCount, int selectedGhosts) {
    const int lanesLeft = MAX_RACERS - 1 - std::max(selectedGhosts, 0);
    return std::clamp(botCount, 0, std::max(lanesLeft, 0));
}

void ButtonHandler::startRace() {
    if (!gc)
        return;
    // At once, not queued: a queued clear would run under the cover, after the bots below
    // are added, and destroy them.
    gc->clearRacersFromScene();
    loadSelectedPlayer();
    loadSelectedGhosts();
    const int ghosts = gc->ghostSelectButtonList ? gc->ghostSelectButtonList->numSelected : 0;
    const int chosen = gc->setupManager ? gc->setupManager->botCount : 0;
    for (int i = botsFor(chosen, ghosts); i > 0; --i) {
        if (auto bot = gc->getRandomBot())
            gc->racers_backEnd.push_back(bot);
    }
    gc->startNewRace();
}

void ButtonHandler::OnClickAddDesk() {
    if (services().log)
        services().log->info("no home-screen shortcut on this platform");
}

}  // namespace game
