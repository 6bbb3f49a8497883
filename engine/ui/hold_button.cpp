/*
 * Keeps the ids of the pointers pressing the control and, after each change, tells the input layer
 * whether any are left, so the virtual button stays held until the last finger goes.
 */
#include "engine/ui/hold_button.h"

#include <algorithm>

#include "engine/core/services.h"
#include "engine/input/input.h"
#include "engine/ui/selectable.h"

namespace engine {

void HoldButton::onDisable() {
    // Disabled components get no pointer up or exit, so without this the button would stay held.
    pointers_.clear();
    publish();
}

void HoldButton::handlePointerDown(const PointerEvent& e) {
    const Ref<Selectable> control = getComponent<Selectable>();
    if (control && !control->isInteractable()) {
        return;
    }
    if (std::find(pointers_.begin(), pointers_.end(), e.pointerId) == pointers_.end()) {
        pointers_.push_back(e.pointerId);
    }
    publish();
}

void HoldButton::handlePointerUp(const PointerEvent& e) {
    letGo(e.pointerId);
}

void HoldButton::handlePointerExit(const PointerEvent& e) {
    letGo(e.pointerId);
}

void HoldButton::letGo(int pointerId) {
    std::erase(pointers_, pointerId);
    publish();
}

void HoldButton::publish() {
    if (Input* input = services().input) {
        input->setOnScreenButtonHeld(virtualButton, isHeld());
    }
}

}  // namespace engine
