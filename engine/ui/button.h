#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// A push button: a pointer press and release over it, or click(), calls onClick.
class Button : public Cloneable<Button, Selectable> {
  public:
    UiEvent<> onClick;
    /// The back or close button of its screen or window: a gamepad's B clicks it.
    bool isBack = false;

    /// Clicks the button as a pointer would: calls onClick and returns true, or returns false
    /// and does nothing when it is not active and enabled or not interactable.
    bool click();

    void handlePointerClick(const PointerEvent&) override { click(); }
};

}  // namespace engine
