#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace game {

class GlobalController;
class UiBuilder;
struct Stadium;

/// Wires the race into the game scene: the race manager's start markers, blocks, bends,
/// finish line and racer parents from the stadium; its clock, speedometer, energy bar and
/// camera button on the race UI; the countdown's command texts on the countdown screen.
class RaceSceneBuilder {
  public:
    RaceSceneBuilder(engine::Scene& scene, UiBuilder& ui, engine::Ref<GlobalController> gc)
        : scene_(scene), ui_(ui), gc_(gc) {}

    /// Needs gc's raceManager, countdownController and cameraController, and the RaceUI and
    /// CountdownScreen objects (the clock and speed texts, named "Clock Text" and "Speed
    /// Text", already on the race UI).
    void build(const Stadium& stadium);

  private:
    void wireTrack(const Stadium& stadium);
    void buildRaceUi();
    void buildCountdownTexts();

    engine::Scene& scene_;
    UiBuilder& ui_;
    engine::Ref<GlobalController> gc_;
};

}  // namespace game
