#pragma once

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"

namespace engine {

/// The tints a control gives its target graphic in each state.
struct ColorBlock {
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.961f, 0.961f, 0.961f, 1.0f};
    glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    /// Where a gamepad's focus rests: warm, so it shows on light and dark controls alike.
    glm::vec4 focusedColor{1.0f, 0.82f, 0.35f, 1.0f};
    float colorMultiplier = 1.0f;
};

enum class SelectionState { Normal, Highlighted, Focused, Pressed, Disabled };

/// What every control shares: the interactable flag, the pointer-driven state (hovered,
/// pressed) and the state's tint on a target graphic (by default the Graphic on the same
/// object), applied in lateUpdate. A control that is not interactable, or under a canvas group
/// that is not, ignores clicks and presses; pointer enter and leave still reach it.
class Selectable : public Component, public PointerHandler {
  public:
    Selectable() = default;
    /// Copies the settings, not the pointer state.
    Selectable(const Selectable& other);

    bool interactable = true;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    /// Own flag and every canvas group above allow interaction.
    bool isInteractable() const;
    /// A pointer is over the control (or over one of its children).
    bool isHovered() const { return hoverCount_ > 0; }
    /// A pointer went down on the control and has not been released yet.
    bool isPressed() const { return pressCount_ > 0; }
    /// The gamepad's focus is on the control (set by the UiEventSystem).
    bool isFocused() const { return focused_; }
    void setFocused(bool on) { focused_ = on; }
    SelectionState currentSelectionState() const;
    /// The graphic the state tints: targetGraphic, else the Graphic on this object.
    Ref<Graphic> resolvedTargetGraphic() const;

    void lateUpdate() override;
    void onDisable() override;
    void remapRefs(const RefRemap& remap) override;

    void handlePointerEnter(const PointerEvent&) override;
    void handlePointerExit(const PointerEvent&) override;
    void handlePointerDown(const PointerEvent&) override;
    void handlePointerUp(const PointerEvent&) override;

  protected:
    /// True when a programmatic or pointer activation may act: active, enabled, interactable.
    bool canActivate() const { return isActiveAndEnabled() && isInteractable(); }

  private:
    int hoverCount_ = 0;
    int pressCount_ = 0;
    bool focused_ = false;
};

}  // namespace engine
