#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_handler.h"

namespace engine {

/// An on-screen control that is held rather than clicked (a leg's button): the input layer's
/// virtual button `virtualButton` is held while any pointer that pressed on the control stays
/// down on it. Moving that pointer off the control or lifting it lets go; two fingers hold two
/// controls at once. A control that is not interactable (its Selectable) takes no press.
class HoldButton : public Cloneable<HoldButton>, public PointerHandler {
  public:
    HoldButton() = default;
    explicit HoldButton(std::string name) : virtualButton(std::move(name)) {}
    /// Copies the name, not the pointers holding it.
    HoldButton(const HoldButton& other)
        : Cloneable<HoldButton>(other), PointerHandler(), virtualButton(other.virtualButton) {}

    std::string virtualButton;

    bool isHeld() const { return !pointers_.empty(); }

    void onDisable() override;
    void handlePointerDown(const PointerEvent& e) override;
    void handlePointerUp(const PointerEvent& e) override;
    void handlePointerExit(const PointerEvent& e) override;

  private:
    void letGo(int pointerId);
    void publish();

    std::vector<int> pointers_;
};

}  // namespace engine
