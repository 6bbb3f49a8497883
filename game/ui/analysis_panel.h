#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/race/run_analysis.h"

namespace engine {
class LineChart;
class Text;
}  // namespace engine

namespace game {

class GlobalController;
class PlayerAttributes;

/// The results screen's analysis of the player's run: speed over distance against the
/// racer's best run in the event and against the race's winner, the 10 m splits of this run
/// and of the best with the difference, the reaction, strides, cadence and top speed.
class AnalysisPanel : public engine::Cloneable<AnalysisPanel> {
  public:
    /// Chart colours: this run, the best run, the winner's.
    static constexpr const char* THIS_RUN_COLOUR = "#ffd23f";
    static constexpr const char* BEST_RUN_COLOUR = "#3fa9ff";
    static constexpr const char* WINNER_COLOUR = "#ff5c5c";
    /// This run's energy (the 200m and 400m), drawn on the speed axis: 100 % at its top.
    static constexpr const char* ENERGY_COLOUR = "#7cff6b";
    /// Rows of splits per column of the table.
    static constexpr int SPLIT_ROWS = 10;

    engine::Ref<GlobalController> gc;
    engine::Ref<engine::LineChart> chart;
    engine::Ref<engine::Text> yMaxText, xMaxText, legendText, summaryText;
    /// The split table's columns, left to right.
    std::vector<engine::Ref<engine::Text>> splitColumns;

    /// Shows the panel filled from the race just run (or replayed).
    void open();
    void close();

    /// Fills the panel: `best` and `winner` may be absent (no stored best, or the player won).
    void fill(int raceEvent, const RunAnalysis& run, const RunAnalysis* best,
              const RunAnalysis* winner);

    void remapRefs(const engine::RefRemap& remap) override;

  private:
    /// The recorded run of the race's winner other than the player (none when the player won).
    std::optional<RunAnalysis> winnerRun(int raceEvent) const;
    /// The racer's stored best run in the event (none when it has none).
    std::optional<RunAnalysis> bestRun(const PlayerAttributes& player, int raceEvent) const;
    std::string summary(const RunAnalysis& run, const RunAnalysis* best) const;
    void fillSplits(const RunAnalysis& run, const RunAnalysis* best);
};

}  // namespace game
