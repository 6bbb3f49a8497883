#pragma once

#include <string>

namespace e2e {

/// Asks window `window` on X display `display` to close, as a window manager's close button
/// does (WM_DELETE_WINDOW). False when the display cannot be opened.
bool askWindowToClose(const std::string& display, unsigned long window);

}  // namespace e2e
