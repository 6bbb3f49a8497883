#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

/// A small window of the game (welcome, help, credits): one scene object that show()
/// switches on and hide() switches off. Both are bound to controls.
class WindowController : public engine::Component {
  public:
    void show() { setShown(true); }
    void hide() { setShown(false); }
    bool shown() const { return window && window->activeSelf(); }

    /// The window's object, wired in the scene.
    engine::Ref<engine::GameObject> window;

  private:
    void setShown(bool on) {
        if (window)
            window->setActive(on);
    }
};

}  // namespace game
