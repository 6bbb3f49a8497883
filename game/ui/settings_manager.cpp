/*
 * Moves settings between the window's controls, the fields here, the camera and the preference
 * store. init fills fields and controls from values the caller has already read. After that a
 * rebinding changes only the key fields and the slider changes cameraDistance and the camera, and
 * both wait for saveSettings to be stored. The display mode has no field here: setDisplayMode
 * applies and stores it at once.
 */
#include "game/ui/settings_manager.h"

#include "engine/core/services.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"

namespace game {

// Finds the label by child name on each call, so an unset control, a missing child or a child
// without a Text leaves the screen as it was.
void SettingsManager::showKeyText(const engine::Ref<engine::GameObject>& control,
                                  std::string_view text) {
    if (!control)
        return;
    const auto child = control->findChild(KEY_TEXT_CHILD);
    if (!child)
        return;
    if (auto label = child->getComponent<engine::Text>())
        label->text = std::string(text);
}

void SettingsManager::setInteractable(const engine::Ref<engine::GameObject>& control, bool on) {
    if (!control)
        return;
    if (auto button = control->getComponent<engine::Button>())
        button->interactable = on;
}

void SettingsManager::init(int l, int r, float camD, std::string_view displayMode) {
    controlsLeft = l;
    controlsRight = r;
    const std::string left = engine::keyName(l);
    const std::string right = engine::keyName(r);
    showKeyText(controlsButtonLeft, left);
    showKeyText(controlsButtonLeft2, left);
    showKeyText(controlsButtonRight, right);
    showKeyText(controlsButtonRight2, right);
    // Without notifying: the change listeners would store the mode and move the camera.
    if (displayDropdown)
        displayDropdown->setValueWithoutNotify(displayDropdown->indexOf(displayMode));
    cameraDistance = camD;
    if (cameraSlider)
        cameraSlider->setValueWithoutNotify(camD);
}

void SettingsManager::show() {
    if (SettingsWindow)
        SettingsWindow->setActive(true);
}

void SettingsManager::hide() {
    if (SettingsWindow)
        SettingsWindow->setActive(false);
}

void SettingsManager::getControlsInput(bool side) {
    startRoutine(readInput(side));
}

// Runs as a routine across frames, polling once a frame. The labels change before the first wait,
// so the prompt is up while the keys are polled.
engine::Routine SettingsManager::readInput(bool side) {
    const engine::Ref<engine::GameObject> first = side ? controlsButtonRight : controlsButtonLeft;
    const engine::Ref<engine::GameObject> second =
        side ? controlsButtonRight2 : controlsButtonLeft2;
    // Taken before the wait, as the binding to put back when the time runs out without a key.
    const int remembered = side ? controlsRight : controlsLeft;
    showKeyText(first, PRESS_KEY);
    showKeyText(second, PRESS_KEY);
    setInteractable(first, false);
    setInteractable(second, false);

    int found = engine::key::NONE;
    float t = 0.0f;
    while (t < REBIND_WAIT) {
        if (const engine::Input* input = services().input) {
            if (const int held = input->firstHeldKey(); held != engine::key::NONE) {
                found = held;
                // Ends the loop by its own condition. The frame wait below still runs once, so the
                // key is bound on the frame after it was seen.
                t = REBIND_WAIT;
            }
        }
        t += time().deltaTime();
        co_await engine::nextFrame();
    }

    // NONE marks a timeout, so it is never bound itself: with LEFT bound and no key held for the
    // whole wait, LEFT is bound again and its name replaces the prompt.
    const int bound = found != engine::key::NONE ? found : remembered;
    (side ? controlsRight : controlsLeft) = bound;
    const std::string name = engine::keyName(bound);
    showKeyText(first, name);
    showKeyText(second, name);
    setInteractable(first, true);
}

void SettingsManager::setControls(bool side, int k) {
    (side ? controlsRight : controlsLeft) = k;
}

void SettingsManager::setDisplayMode() {
    // No option chosen (a stored mode the dropdown does not offer): keep the stored one.
    if (!displayDropdown || displayDropdown->value() < 0)
        return;
    const std::string d = displayDropdown->selectedText();
    if (gc && gc->cameraController)
        gc->cameraController->initViewSettings(d);
    // Stored here because saveSettings leaves the display mode out.
    if (services().prefs)
        services().prefs->setString(PrefKeys::DISPLAY_MODE, d);
}

void SettingsManager::adjustCameraDistance() {
    if (!cameraSlider)
        return;
    // Kept in the field even without a camera controller, so saveSettings still writes the chosen
    // distance.
    cameraDistance = cameraSlider->value();
    if (gc && gc->cameraController)
        gc->cameraController->setCameraDistance(cameraDistance);
}

void SettingsManager::saveSettings() {
    engine::PreferenceStore* prefs = services().prefs;
    if (prefs == nullptr)
        return;
    // Writes whatever the fields hold now, so a rebinding still waiting for its key contributes
    // the old one.
    prefs->setInt(PrefKeys::CONTROLS_LEFT, controlsLeft);
    prefs->setInt(PrefKeys::CONTROLS_RIGHT, controlsRight);
    prefs->setFloat(PrefKeys::CAMERA_DISTANCE, cameraDistance);
}

}  // namespace game
