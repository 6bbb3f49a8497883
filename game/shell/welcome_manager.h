#pragma once

#include "game/shell/window_controller.h"

namespace game {

/// Shows and hides the welcome window, shown at every start.
class WelcomeManager : public WindowController {};

}  // namespace game
