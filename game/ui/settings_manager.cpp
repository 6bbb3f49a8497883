/*
 * Keeps the two leg keys, the display mode and the camera distance in step between the stored
 * settings, the window's controls, the input layer and the camera. init takes the stored values
 * in; readInput later changes a key through a coroutine that polls the input once a frame, and
 * applyBindings passes the keys on to the virtual buttons and the texts that name them. Key and
 * distance changes stay in memory until saveSettings writes them, while setDisplayMode stores its
 * choice at once. The two keepStored flags, set in init and cleared by a rebinding, decide which
 * stored keys saveSettings leaves alone.
 */
#include "game/ui/settings_manager.h"

#include "game/ui/key_label.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/services.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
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

bool SettingsManager::isLegKey(int k) {
    // The range test comes first, so keyName is asked only about codes between NONE and
    // CODE_COUNT. A name starting with "Key " counts as unknown.
    const bool known = k > engine::key::NONE && k < engine::key::CODE_COUNT &&
                       !engine::keyName(k).starts_with("Key ");
    return known && std::find(std::begin(RESERVED_KEYS), std::end(RESERVED_KEYS), k) ==
                        std::end(RESERVED_KEYS);
}

bool SettingsManager::canBind(bool side, int k) const {
    // Only the other leg's key is compared: with controlsLeft on LEFT, the right side is refused
    // LEFT, but may take its own present key again.
    return isLegKey(k) && k != (side ? controlsLeft : controlsRight);
}

// init passes NONE as `other` while there is no partner to compare with, and NONE as `stored` to
// force the default, since isLegKey rejects it.
int SettingsManager::checkedStoredKey(bool side, int stored, int other) const {
    if (isLegKey(stored) && stored != other)
        return stored;
    const int fallback = side ? engine::key::RIGHT : engine::key::LEFT;
    if (engine::Log* log = services().log)
        log->warn("settings: the stored key {} of the {} leg cannot move a leg; using {}", stored,
                  side ? "right" : "left", engine::keyName(fallback));
    return fallback;
}

void SettingsManager::init(int l, int r, float camD, std::string_view displayMode) {
    // Right is settled first and left is checked against it. With LEFT stored for both, right
    // takes LEFT, left falls back to LEFT too, and the clash below then moves right to RIGHT.
    controlsRight = checkedStoredKey(true, r, engine::key::NONE);
    controlsLeft = checkedStoredKey(false, l, controlsRight);
    if (controlsLeft == controlsRight) {
        // The left key gave way to the default that the right leg already holds.
        controlsRight = checkedStoredKey(true, engine::key::NONE, engine::key::NONE);
    }
    // Compared only once both keys are final, because the clash above can still change the right
    // one.
    keepStoredRight_ = controlsRight != r;
    keepStoredLeft_ = controlsLeft != l;
    applyBindings();
    const std::string left = KeyLabel::of(controlsLeft);
    const std::string right = KeyLabel::of(controlsRight);
    showKeyText(controlsButtonLeft, left);
    showKeyText(controlsButtonLeft2, left);
    showKeyText(controlsButtonRight, right);
    showKeyText(controlsButtonRight2, right);
    // Without notifying: the change listeners would store the mode and move the camera.
    if (displayDropdown)
        displayDropdown->setValueWithoutNotify(displayDropdown->indexOf(displayMode));
    // Kept even without a slider, so that saveSettings writes back the loaded distance.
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

engine::Routine SettingsManager::readInput(bool side) {
    const engine::Ref<engine::GameObject> first = side ? controlsButtonRight : controlsButtonLeft;
    const engine::Ref<engine::GameObject> second =
        side ? controlsButtonRight2 : controlsButtonLeft2;
    const int remembered = side ? controlsRight : controlsLeft;
    showKeyText(first, PRESS_KEY);
    showKeyText(second, PRESS_KEY);
    setInteractable(first, false);
    setInteractable(second, false);

    int found = engine::key::NONE;
    float t = 0.0f;
    // The first poll comes before any wait, so a key already held when the routine starts counts.
    while (t < REBIND_WAIT) {
        if (const engine::Input* input = services().input) {
            if (const int held = input->firstHeldKey(); held != engine::key::NONE) {
                found = held;
                // Ends the wait, though one more frame passes before the key is bound.
                t = REBIND_WAIT;
            }
        }
        t += time().deltaTime();
        co_await engine::nextFrame();
    }

    int bound = remembered;
    // Pressing the key already bound also clears the flag, so saveSettings then replaces the
    // stored value with it.
    if (found != engine::key::NONE && canBind(side, found)) {
        bound = found;
        (side ? keepStoredRight_ : keepStoredLeft_) = false;
    } else if (found != engine::key::NONE && gc) {
        // Started on gc and not awaited, so the controls show their key again while the notice is
        // still up.
        gc->startRoutine(
            gc->showNotificationBlip(fmt::format("「{}」键另有用处, 仍用「{}」",
                                                 KeyLabel::of(found), KeyLabel::of(remembered)),
                                     REFUSED_KEY_NOTICE_TIME));
    }
    (side ? controlsRight : controlsLeft) = bound;
    // Reads both key fields, so the new key has to be assigned before this call.
    applyBindings();
    const std::string name = KeyLabel::of(bound);
    showKeyText(first, name);
    showKeyText(second, name);
    setInteractable(first, true);
}

// Binds `k` as given, without canBind: keeping the legs on two different usable keys is up to the
// caller.
void SettingsManager::setControls(bool side, int k) {
    (side ? controlsRight : controlsLeft) = k;
    (side ? keepStoredRight_ : keepStoredLeft_) = false;
    applyBindings();
}

void SettingsManager::applyBindings() {
    if (engine::Input* input = services().input) {
        input->bindVirtualButton(RIGHT_LEG, controlsRight);
        input->bindVirtualButton(LEFT_LEG, controlsLeft);
    }
    if (helpText)
        helpText->text = helpTextForKeys();
    if (welcomeText)
        welcomeText->text = welcomeTextForKeys();
}

std::string SettingsManager::welcomeTextForKeys() const {
    return fmt::format(
        "<b>欢迎!</b>\n按住 <b>{}</b> / <b>{}</b> (右腿 / 左腿) 抬起腿, 松开落地发力。\n"
        "左右交替, 保持节奏!",
        engine::keyName(controlsRight), engine::keyName(controlsLeft));
}

std::string SettingsManager::helpTextForKeys() const {
    return fmt::format(
        "<b>怎么跑</b>\n按住右腿键 <b>{}</b> / 左腿键 <b>{}</b> (或屏幕上的 <b>R</b> / <b>L</b>, "
        "手柄的右 / 左肩键或扳机) 抬起腿, 松开落地发力; 左右交替, 保持节奏。\n"
        "起跑前按腿算抢跑。\n比赛中: <b>R</b> 重新开始, <b>Esc</b> 退出, <b>C</b> 换镜头。",
        KeyLabel::of(controlsRight), KeyLabel::of(controlsLeft));
}

void SettingsManager::setDisplayMode() {
    // No option chosen (a stored mode the dropdown does not offer): keep the stored one.
    if (!displayDropdown || displayDropdown->value() < 0)
        return;
    const std::string d = displayDropdown->selectedText();
    // Without a camera controller the choice is still stored below.
    if (gc && gc->cameraController)
        gc->cameraController->initViewSettings(d);
    if (services().prefs)
        services().prefs->setString(PrefKeys::DISPLAY_MODE, d);
}

void SettingsManager::adjustCameraDistance() {
    if (!cameraSlider)
        return;
    cameraDistance = cameraSlider->value();
    if (gc && gc->cameraController)
        gc->cameraController->setCameraDistance(cameraDistance);
}

void SettingsManager::saveSettings() {
    engine::PreferenceStore* prefs = services().prefs;
    if (prefs == nullptr)
        return;
    // A side whose stored key gave way to the default keeps what the user stored there.
    if (!keepStoredLeft_)
        prefs->setInt(PrefKeys::CONTROLS_LEFT, controlsLeft);
    if (!keepStoredRight_)
        prefs->setInt(PrefKeys::CONTROLS_RIGHT, controlsRight);
    prefs->setFloat(PrefKeys::CAMERA_DISTANCE, cameraDistance);
}

}  // namespace game
