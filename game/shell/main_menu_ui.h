#pragma once

#include <functional>
#include <string_view>

#include "engine/core/component.h"

namespace game {

/// The start control of a separate menu scene: it leads into the game scene.
class MainMenuUi : public engine::Component {
  public:
    /// Name of the game scene.
    static constexpr std::string_view GAME_SCENE = "Track";

    /// Bound to the menu's start control: asks for the game scene "Track" to be loaded.
    /// Nothing happens (a log line says so) while no scene loader is wired.
    void OnClickStart();

    /// Loads a scene by name; wired by whoever runs the menu scene.
    std::function<void(std::string_view)> loadScene;
};

}  // namespace game
