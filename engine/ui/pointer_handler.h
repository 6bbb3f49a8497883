#pragma once

#include "engine/ui/pointer_event.h"

namespace engine {

/// Receives pointer events from the UiEventSystem. Implemented by the controls (Selectable)
/// and by PointerEvents; only components that are active and enabled are called.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void handlePointerEnter(const PointerEvent&) {}
    virtual void handlePointerExit(const PointerEvent&) {}
    virtual void handlePointerDown(const PointerEvent&) {}
    /// Every frame the press lasts after the frame it began in.
    virtual void handlePointerDrag(const PointerEvent&) {}
    virtual void handlePointerUp(const PointerEvent&) {}
    virtual void handlePointerClick(const PointerEvent&) {}
};

}  // namespace engine
