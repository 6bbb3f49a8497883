#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

/// The deferred task queue: loads, saves and clears are queued here and run together by
/// GlobalController::doTasks while a faded screen transition covers the screen.
class TaskManager : public engine::Component {
  public:
    static constexpr int LOAD_SELECTED_RACERS = 2;
    static constexpr int LOAD_SELECTED_PLAYER = 3;
    static constexpr int CREATE_RACER = 4;
    static constexpr int CLEAR_RACERS_FROM_SCENE = 5;
    static constexpr int SAVE_PLAYER = 6;
    static constexpr int SETUP_REPLAY = 7;
    static constexpr int SAVE_USER_PB = 8;
    static constexpr int SET_USER_RECORD = 10;
    static constexpr int DISABLE_ANIMATION_STARTSCREEN = 11;
    static constexpr int SAVE_DEFAULT_CAMERA_MODES = 12;

    /// Appends a task id; duplicates and unknown ids are queued as they are.
    void addTask(int taskID) { tasks.push_back(taskID); }

    /// Task ids in the order queued.
    std::vector<int> tasks;
};

}  // namespace game
