/*
 * Holds an on/off state and keeps the check graphic and the toggle group in step with it. Changes
 * go through set, which may refuse to switch off, then stores the state, updates the graphic,
 * tells the group and finally the listeners. Registration with the group follows enabling,
 * disabling and setGroup.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/toggle_group.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    set(on, true);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) {
        return;
    }
    const bool inLiveGroup = group_ && group_->isActiveAndEnabled() && isActiveAndEnabled();
    // Applies while both the group and this toggle are active and enabled; otherwise the last
    // toggle may go off.
    if (!on && inLiveGroup && !group_->allowSwitchOff && group_->activeToggles().size() == 1) {
        return;  // the group keeps one toggle on
    }
    isOn_ = on;
    showGraphic();
    if (on && inLiveGroup) {
        group_->notifyToggleOn(selfRef<Toggle>());
    }
    if (notify) {
        onValueChanged.invoke(isOn_);
    }
}

void Toggle::setGroup(Ref<ToggleGroup> group) {
    // Must run before group_ is overwritten, or the old group would keep this toggle registered.
    // An inactive toggle is skipped here and registers in onEnable.
    if (group_ && isActiveAndEnabled()) {
        group_->unregisterToggle(selfRef<Toggle>());
    }
    group_ = group;
    if (group_ && isActiveAndEnabled()) {
        group_->registerToggle(selfRef<Toggle>());
        if (isOn_) {
            group_->notifyToggleOn(selfRef<Toggle>());
        }
    }
}

bool Toggle::click() {
    if (!canActivate()) {
        return false;
    }
    // The group may refuse the change; the click still counts as handled and returns true.
    setIsOn(!isOn_);
    return true;
}

void Toggle::onEnable() {
    if (group_) {
        group_->registerToggle(selfRef<Toggle>());
    }
    showGraphic();
}

void Toggle::onDisable() {
    Selectable::onDisable();
    if (group_) {
        group_->unregisterToggle(selfRef<Toggle>());
    }
}

void Toggle::lateUpdate() {
    Selectable::lateUpdate();
    // Repeated here so that a graphic assigned or switched from outside is brought back in line
    // with isOn_.
    showGraphic();
}

void Toggle::remapRefs(const RefRemap& remap) {
    Selectable::remapRefs(remap);
    remap.remap(graphic);
    remap.remap(group_);
}

void Toggle::showGraphic() const {
    if (graphic && graphic->enabled() != isOn_) {
        graphic->setEnabled(isOn_);
    }
}

}  // namespace engine
