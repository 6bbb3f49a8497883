#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// Listeners for the pointer on any UI object (a tooltip on hover, a press-and-hold leg
/// button). Enter and leave come when the pointer crosses the object's rectangle or one of
/// its children's, whether or not a control on the object is interactable; down and up
/// bracket a press that began on it; click is a release over the object the press began on.
class PointerEvents : public Cloneable<PointerEvents>, public PointerHandler {
  public:
    UiEvent<const PointerEvent&> onPointerEnter;
    UiEvent<const PointerEvent&> onPointerExit;
    UiEvent<const PointerEvent&> onPointerDown;
    UiEvent<const PointerEvent&> onPointerUp;
    UiEvent<const PointerEvent&> onPointerClick;

    void handlePointerEnter(const PointerEvent& e) override { onPointerEnter.invoke(e); }
    void handlePointerExit(const PointerEvent& e) override { onPointerExit.invoke(e); }
    void handlePointerDown(const PointerEvent& e) override { onPointerDown.invoke(e); }
    void handlePointerUp(const PointerEvent& e) override { onPointerUp.invoke(e); }
    void handlePointerClick(const PointerEvent& e) override { onPointerClick.invoke(e); }
};

}  // namespace engine
