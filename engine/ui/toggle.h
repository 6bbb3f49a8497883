#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ToggleGroup;

/// An on/off control: a click flips isOn and calls onValueChanged with the new value. The
/// optional graphic (a check mark) is enabled exactly while the toggle is on.
class Toggle : public Cloneable<Toggle, Selectable> {
  public:
    UiEvent<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    /// Sets the value; onValueChanged is called when it changes. In a group without
    /// allowSwitchOff the last toggle on stays on.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    Ref<ToggleGroup> group() const { return group_; }
    /// Joins `group` (null: none), leaving the old one.
    void setGroup(Ref<ToggleGroup> group);

    /// Flips the toggle as a pointer click would; false (nothing done) when not active and
    /// enabled or not interactable.
    bool click();

    void handlePointerClick(const PointerEvent&) override { click(); }
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;
    void remapRefs(const RefRemap& remap) override;

  private:
    void set(bool on, bool notify);
    void showGraphic() const;

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
