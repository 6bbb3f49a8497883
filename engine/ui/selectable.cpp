/*
 * Pointer enter, exit, down and up only move two counters; lateUpdate reads these with the focus
 * flag and interactability, picks one state and writes its tint to the target graphic. A new state
 * therefore shows at the next lateUpdate. Counters instead of flags let several pointers share a
 * control.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

Selectable::Selectable(const Selectable& other)
    : Component(other),
      PointerHandler(),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      colors(other.colors) {}

bool Selectable::isInteractable() const {
    return interactable && CanvasGroup::interactableAt(object());
}

SelectionState Selectable::currentSelectionState() const {
    // The first match wins: a pressed control that is also focused and hovered reports Pressed.
    if (!isInteractable()) {
        return SelectionState::Disabled;
    }
    if (isPressed()) {
        return SelectionState::Pressed;
    }
    if (isFocused()) {
        return SelectionState::Focused;
    }
    return isHovered() ? SelectionState::Highlighted : SelectionState::Normal;
}

Ref<Graphic> Selectable::resolvedTargetGraphic() const {
    return targetGraphic.isNull() ? getComponent<Graphic>() : targetGraphic;
}

void Selectable::lateUpdate() {
    const Ref<Graphic> g = resolvedTargetGraphic();
    if (!g) {
        return;
    }
    glm::vec4 tint = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            tint = colors.highlightedColor;
            break;
        case SelectionState::Focused:
            tint = colors.focusedColor;
            break;
        case SelectionState::Pressed:
            tint = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            tint = colors.disabledColor;
            break;
    }
    // The multiplier scales alpha too, and channels are capped at 1: at 1.5, the default
    // disabledColor's alpha 0.502 becomes 0.753 while its 0.784 channels stop at 1.
    g->tint = glm::min(tint * colors.colorMultiplier, glm::vec4(1.0f));
}

void Selectable::onDisable() {
    hoverCount_ = 0;
    pressCount_ = 0;
    focused_ = false;
}

void Selectable::remapRefs(const RefRemap& remap) {
    remap.remap(targetGraphic);
}

void Selectable::handlePointerEnter(const PointerEvent&) {
    ++hoverCount_;
}

void Selectable::handlePointerExit(const PointerEvent&) {
    hoverCount_ = std::max(0, hoverCount_ - 1);
}

void Selectable::handlePointerDown(const PointerEvent&) {
    if (isInteractable()) {
        ++pressCount_;
    }
}

void Selectable::handlePointerUp(const PointerEvent&) {
    // A press refused while not interactable was never counted, so its release must not take the
    // count below 0.
    pressCount_ = std::max(0, pressCount_ - 1);
}

}  // namespace engine
