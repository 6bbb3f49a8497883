#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class GlobalController;
class TaskManager;

/// Forwards four setup-screen buttons to the task queue; each queues one task that runs while
/// the next screen transition covers the screen.
class ButtonHandler : public engine::Cloneable<ButtonHandler> {
  public:
    engine::Ref<GlobalController> gc;
    engine::Ref<TaskManager> taskManager;

    /// LOAD_SELECTED_RACERS.
    void loadSelectedGhosts();
    /// LOAD_SELECTED_PLAYER.
    void loadSelectedPlayer();
    /// CREATE_RACER.
    void createCharacter();
    /// CLEAR_RACERS_FROM_SCENE.
    void clearRacersFromScene();

  private:
    void queue(int taskID);
};

}  // namespace game
