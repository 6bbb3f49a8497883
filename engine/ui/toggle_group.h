#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {

class Toggle;

/// Makes its toggles exclusive: switching one on switches the others off. Without
/// allowSwitchOff the last toggle that is on cannot be switched off.
class ToggleGroup : public Cloneable<ToggleGroup> {
  public:
    ToggleGroup() = default;
    /// A copy starts with no members: toggles join it as they are enabled.
    ToggleGroup(const ToggleGroup& other)
        : Cloneable<ToggleGroup>(other), allowSwitchOff(other.allowSwitchOff) {}

    bool allowSwitchOff = false;

    /// The enabled member toggles, in the order they joined.
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    bool anyTogglesOn() const;
    /// Member toggles that are on.
    std::vector<Ref<Toggle>> activeToggles() const;
    /// Switches every member off when allowSwitchOff (else keeps the first that is on).
    void setAllTogglesOff();

    /// Called by Toggle; not for game code.
    void registerToggle(Ref<Toggle> toggle);
    void unregisterToggle(Ref<Toggle> toggle);
    /// Switches off every member except `on` (their onValueChanged is called).
    void notifyToggleOn(Ref<Toggle> on);

  private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
