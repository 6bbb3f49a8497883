#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

class GlobalController;
class UiBuilder;

/// The results screen's "Analysis Button" and the "Analysis Panel" it opens: the speed chart
/// with its axis labels and legend, the run's figures and the split table, and the panel's
/// "Analysis Close Button".
class AnalysisPanelBuilder {
  public:
    AnalysisPanelBuilder(UiBuilder& ui, engine::Ref<GlobalController> gc) : ui_(ui), gc_(gc) {}

    /// Builds the button and the (hidden) panel under the results screen `screen`.
    void build(engine::Ref<engine::GameObject> screen);

  private:
    UiBuilder& ui_;
    engine::Ref<GlobalController> gc_;
};

}  // namespace game
