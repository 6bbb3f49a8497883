#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/scene/ui_builder.h"

namespace game {

class GlobalController;

/// The character creator screen and the two preview stages (creator and setup screen): a
/// stand, a preview camera drawing into a viewport beside the screen's controls, and for the
/// creator the colour swatches, the ClothingPicker and the ColorPicker with their buttons.
/// The stages hang under the GlobalController's preview camera objects, so they show with
/// their screens. The racers themselves come with the racer template (makePreviewRacers).
class CreatorScreenBuilder {
  public:
    /// Where the stages stand: far from the stadium, out of reach of its cameras.
    static constexpr float STAGE_DISTANCE = 4000.0f;

    CreatorScreenBuilder(engine::Scene& scene, UiBuilder& ui, engine::Ref<GlobalController> gc,
                         engine::Ref<engine::GameObject> screen);

    /// Builds the screen's controls and both stages (gc's preview camera objects must exist).
    void build();

    /// Makes the two preview racers from gc.racerPrefab (still, standing in the rest pose on
    /// their stands) and wires gc.previewRacer_creation / previewRacer_setup and the pickers.
    /// Nothing when the template or the stages are missing.
    static void makePreviewRacers(GlobalController& gc);

  private:
    void buildStage(engine::Ref<engine::GameObject> cameraObject, float x, bool withSwatches);
    void buildControls();

    engine::Scene& scene_;
    UiBuilder& ui_;
    engine::Ref<GlobalController> gc_;
    engine::Ref<engine::GameObject> screen_;
};

}  // namespace game
