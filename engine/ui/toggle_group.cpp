/*
 * Keeps the member list of an exclusive toggle group and switches members through Toggle::setIsOn.
 * Walks that touch a toggle skip null entries, and the two that switch toggles run over a copy of
 * the list, because setIsOn can lead to members joining or leaving.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/ui/toggle.h"

namespace engine {

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(),
                       [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Ref<Toggle>> ToggleGroup::activeToggles() const {
    std::vector<Ref<Toggle>> on;
    for (const Ref<Toggle>& t : toggles_) {
        if (t && t->isOn()) {
            on.push_back(t);
        }
    }
    return on;
}

void ToggleGroup::setAllTogglesOff() {
    // Forced on for the loop so that the last toggle still on can go off too.
    const bool oldAllow = allowSwitchOff;
    allowSwitchOff = true;
    for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(toggles_)) {
        if (t) {
            t->setIsOn(false);
        }
    }
    allowSwitchOff = oldAllow;
}

void ToggleGroup::registerToggle(Ref<Toggle> toggle) {
    // A toggle that registers twice keeps its first place.
    if (std::find(toggles_.begin(), toggles_.end(), toggle) == toggles_.end()) {
        toggles_.push_back(toggle);
    }
}

void ToggleGroup::unregisterToggle(Ref<Toggle> toggle) {
    std::erase(toggles_, toggle);
}

void ToggleGroup::notifyToggleOn(Ref<Toggle> on) {
    for (const Ref<Toggle>& t : std::vector<Ref<Toggle>>(toggles_)) {
        if (t && !(t == on) && t->isOn()) {
            t->setIsOn(false);
        }
    }
}

}  // namespace engine
