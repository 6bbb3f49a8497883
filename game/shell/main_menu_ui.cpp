/*
 * Hands the menu's start press to the wired scene loader.
 */
#include "game/shell/main_menu_ui.h"

#include "engine/core/services.h"
#include "engine/log/log.h"

namespace game {

void MainMenuUi::OnClickStart() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (loadScene) {
        loadScene(GAME_SCENE);
    } else if (services().log) {
        services().log->warn("no scene loader: the game scene cannot be loaded from the menu");
    }
}

}  // namespace game
