#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/scene/ui_builder.h"

namespace engine {
class Selectable;
class Slider;
}  // namespace engine

namespace game {

class GlobalController;

/// The setup screen's racer lists with their delete dialog, the tooltip, the settings window
/// and the tips window: builds their objects with their named controls and binds them. The
/// scene builder calls it after making the setup screen and again among the windows.
class SetupScreenBuilder {
  public:
    /// Builds into `scene` under `canvas`, wiring into `gc`'s managers and lists.
    SetupScreenBuilder(engine::Scene& scene, UiBuilder& ui, engine::Ref<GlobalController> gc,
                       engine::Ref<engine::GameObject> canvas);

    /// On the setup screen (after its lists and buttons exist): the lists' settings, the
    /// start, back and delete controls, the delete dialog and the button handler.
    void buildSetupScreen();
    /// Over every screen: the tooltip, the settings window and the tips window; then binds
    /// every control of this work, the start screen's settings button included.
    void buildWindows();

  private:
    void buildDeleteDialog();
    void buildTooltip();
    void buildSettingsWindow();
    void buildTipsWindow();
    void bindControls();
    /// A slider row: track, gold fill, handle and its value as a percentage to the right.
    engine::Ref<engine::Slider> buildSlider(const std::string& name,
                                            engine::Ref<engine::GameObject> parent,
                                            glm::vec2 centre);
    /// The state tints of UiStyle on a control that is not a UiBuilder button.
    static void styleControl(engine::Selectable& control);

    engine::Scene& scene_;
    UiBuilder& ui_;
    engine::Ref<GlobalController> gc_;
    engine::Ref<engine::GameObject> canvas_;
};

}  // namespace game
