#pragma once

#include "game/shell/window_controller.h"

namespace game {

/// Shows and hides the help window.
class HelpWindowController : public WindowController {};

}  // namespace game
