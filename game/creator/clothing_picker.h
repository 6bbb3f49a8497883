#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
}

namespace game {

class ClothingManager;
class PlayerAttributes;
class PreviewRacerAnimation;

/// The creator's outfit controls: steps an article through the catalogue, draws a random
/// outfit or body for the preview racer. Every change goes into the preview racer's
/// PlayerAttributes and is shown at once (setClothing / setBodyProportions).
class ClothingPicker : public engine::Cloneable<ClothingPicker> {
  public:
    /// The creator's preview racer (made once the racer template exists).
    engine::Ref<engine::GameObject> previewRacer;
    /// Its attributes and catalogue: looked up at start, and again whenever previewRacer
    /// changes.
    engine::Ref<PlayerAttributes> att;
    engine::Ref<PreviewRacerAnimation> pa;
    engine::Ref<ClothingManager> clothingManager;
    /// The prev/next buttons the scene binds to cycleMeshBack and cycleMesh.
    engine::Ref<engine::Button> buttonDummy_prev, buttonDummy_next, buttonHeadband_prev,
        buttonHeadband_next, buttonTop_prev, buttonTop_next, buttonSleeve_prev, buttonSleeve_next,
        buttonBottoms_prev, buttonBottoms_next, buttonShoes_prev, buttonShoes_next,
        buttonSocks_prev, buttonSocks_next;

    /// "dummy": a new random body; another article: its next mesh, wrapping to 0 after the
    /// last; any other name: no change. The clothing is re-applied in every case.
    void cycleMesh(std::string_view article);
    /// As cycleMesh, the other way: the previous mesh, wrapping to the last from 0 (the "<"
    /// buttons).
    void cycleMeshBack(std::string_view article);
    /// New mesh numbers for all seven articles (materials and colours kept).
    void setRandomClothing();
    /// A new random body.
    void setRandomBodyProportions();
    /// Puts the preview racer's feet back on its stand.
    void previewResetPos();

    void start() override;
    void remapRefs(const engine::RefRemap& remap) override;

  private:
    /// The preview racer's attributes (refreshed when previewRacer changed); null: none.
    PlayerAttributes* attributes();
    /// cycleMesh by `by` entries (1 or -1).
    void step(std::string_view article, int by);
};

}  // namespace game
