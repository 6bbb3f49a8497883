#pragma once

#include "game/shell/window_controller.h"

namespace game {

/// Shows and hides the credits window.
class CreditsWindowController : public WindowController {};

}  // namespace game
