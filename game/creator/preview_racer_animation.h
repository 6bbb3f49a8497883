#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

/// Places a preview racer model on its stand: puts its feet on the ground and shows or hides
/// it (with its stand) by moving both to one of two marker nodes.
class PreviewRacerAnimation : public engine::Cloneable<PreviewRacerAnimation> {
  public:
    /// The model's body node (the racer object).
    engine::Ref<engine::GameObject> bodyT;
    /// A foot node of the model; its down ray finds the ground.
    engine::Ref<engine::GameObject> footT;
    /// The stand the model is shown on; follows bodyT in setVisibility.
    engine::Ref<engine::GameObject> platformT;
    /// Where the model stands when shown and when hidden.
    engine::Ref<engine::GameObject> visibleLoc, invisibleLoc;

    /// Lifts the body one unit along this component's up, then lowers it by the distance the
    /// foot's down ray travels to the ground (nothing hit: stays lifted).
    void resetPos();
    /// Moves the body to visibleLoc (true) or invisibleLoc (false), the stand after it.
    /// Missing nodes: nothing moves.
    void setVisibility(bool visible);

    /// resetPos once the stand is in the physics world after the model shows, and again
    /// whenever the model's height changes (a new body, another racer shown).
    void update() override;
    void onEnable() override;
    void remapRefs(const engine::RefRemap& remap) override;

  private:
    bool placed_ = false;
    long long firstSeenStep_ = -1;
    float placedHeight_ = 0.0f;
};

}  // namespace game
