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
    /// Lanes of a race: the player's and seven more.
    static constexpr int MAX_RACERS = 8;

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
    /// The setup screen's start: clears the racers at once, queues the selected player and
    /// ghosts, adds the chosen number of bots (within the eight lanes) and starts a new race.
    void startRace();
    /// Bots startRace adds: the chosen bot count, cut so player, ghosts and bots fit in the
    /// eight lanes.
    static int botsFor(int botCount, int selectedGhosts);
    /// Asks for a home-screen shortcut; this platform has none, so it is only logged.
    void OnClickAddDesk();

  private:
    void queue(int taskID);
};

}  // namespace game
