#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/input/key_code.h"
#include "engine/routine/routine.h"

namespace engine {
class Dropdown;
class Slider;
class Text;
}  // namespace engine

namespace game {

class GlobalController;

/// The settings window: shows the two bound keys and rebinds each to the next key pressed,
/// chooses the display mode and sets the camera distance. The race loop reads the bound keys
/// here (in a replay, right moves the watched racer to the next lane, left to the previous).
class SettingsManager : public engine::Cloneable<SettingsManager> {
  public:
    /// What a control shows while it waits for a key.
    static constexpr std::string_view PRESS_KEY = "[PRESS KEY]";
    /// How long a rebinding waits for a key (game seconds).
    static constexpr float REBIND_WAIT = 5.0f;
    /// Name of the key text under each controls button.
    static constexpr std::string_view KEY_TEXT_CHILD = "Text";
    /// The virtual buttons of the two legs, as the runner reads them.
    static constexpr std::string_view RIGHT_LEG = "R";
    static constexpr std::string_view LEFT_LEG = "L";
    /// Keys the game keeps for itself in a race (restart, camera, quit): no leg takes them.
    static constexpr int RESERVED_KEYS[] = {engine::key::R, engine::key::C, engine::key::ESCAPE};
    /// Seconds the notice of a refused key shows.
    static constexpr float REFUSED_KEY_NOTICE_TIME = 3.0f;

    /// The bound keys (key::... codes). One settings window lives for the whole run, so they
    /// are fields here rather than statics that would outlive the scene.
    int controlsLeft = engine::key::LEFT;
    int controlsRight = engine::key::RIGHT;
    engine::Ref<GlobalController> gc;
    engine::Ref<engine::GameObject> SettingsWindow;
    /// Controls (a Button with a child Text named "Text") that rebind and show each key, and
    /// a second pair showing the same keys elsewhere.
    engine::Ref<engine::GameObject> controlsButtonLeft;
    engine::Ref<engine::GameObject> controlsButtonRight;
    engine::Ref<engine::GameObject> controlsButtonLeft2;
    engine::Ref<engine::GameObject> controlsButtonRight2;
    /// The help and welcome windows' texts, which name the keys bound to the legs (may be null).
    engine::Ref<engine::Text> helpText;
    engine::Ref<engine::Text> welcomeText;
    /// Options are display mode names, at least "Full screen" and "Windowed".
    engine::Ref<engine::Dropdown> displayDropdown;
    engine::Ref<engine::Slider> cameraSlider;
    /// The distance chosen in the window (stored as chosen; the camera keeps it in range).
    float cameraDistance = 0.5f;

    /// At start-up, with the stored settings: the bound keys and their names on the four
    /// controls, the dropdown on the option named `displayMode` (-1 when none), the slider on
    /// camD. Neither control calls its change listeners here. A stored key the game does not
    /// know, or keeps for itself, gives way to the default (logged); the store keeps it until
    /// that side is rebound.
    void init(int l, int r, float camD, std::string_view displayMode);
    /// Whether a leg may be bound to `k`: a key the game knows, not one it keeps for itself,
    /// and not the other leg's.
    bool canBind(bool side, int k) const;
    /// A key the game knows and does not keep for itself.
    static bool isLegKey(int k);
    /// The help window's text for the keys bound now.
    std::string helpTextForKeys() const;
    /// The welcome window's text for the keys bound now.
    std::string welcomeTextForKeys() const;
    void show();
    void hide();
    /// Bound to the two rebinding controls (`side` true for the right key): starts readInput.
    void getControlsInput(bool side);
    /// Waits up to five seconds for a held key (the lowest code wins) and binds it; with no
    /// key, or one a leg may not take (a notice says so), the old binding stays. Both controls of
    /// the side show "[PRESS KEY]" meanwhile and are not interactable; afterwards the first is
    /// interactable again. Nothing is stored.
    engine::Routine readInput(bool side);
    void setControls(bool side, int k);
    /// Bound to the dropdown: applies the chosen display mode and stores it ("Display Mode").
    void setDisplayMode();
    /// Bound to the slider: takes its value and hands it to the camera.
    void adjustCameraDistance();
    /// Stores "Controls Left", "Controls Right" and "Camera Distance", in that order.
    void saveSettings();

  private:
    /// Hands the bindings to the input layer's leg buttons and names them in the help text.
    void applyBindings();
    /// `stored` when a leg may take it, else the side's default (logged).
    int checkedStoredKey(bool side, int stored, int other) const;
    static void showKeyText(const engine::Ref<engine::GameObject>& control, std::string_view text);
    static void setInteractable(const engine::Ref<engine::GameObject>& control, bool on);

    /// A side whose stored key gave way to the default: its stored value stays as it was.
    bool keepStoredLeft_ = false;
    bool keepStoredRight_ = false;
};

}  // namespace game
