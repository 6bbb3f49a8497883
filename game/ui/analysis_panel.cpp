#include "game/ui/analysis_panel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/scene.h"
#include "engine/text/number_text.h"
#include "engine/ui/line_chart.h"
#include "engine/ui/text.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/shell/global_controller.h"

namespace game {
namespace {

/// The chart's speed axis reaches at least this (mph), so a slow run is not drawn as a sprint.
constexpr float LEAST_TOP_MPH = 10.0f;
constexpr float MPH_PER_UNIT = 0.5f * 2.236936f;

glm::vec4 colourOf(const char* hex) {
    const auto channel = [hex](int at) {
        return static_cast<float>(std::stoi(std::string(hex + at, 2), nullptr, 16)) / 255.0f;
    };
    return {channel(1), channel(3), channel(5), 1.0f};
}

/// Speed (mph) over distance, one point per metre.
engine::LineChart::Series speedSeries(const RunAnalysis& run, int raceEvent, const char* colour) {
    engine::LineChart::Series s;
    s.color = colourOf(colour);
    const int metres = static_cast<int>(RunAnalysis::eventMetres(raceEvent));
    if (run.metres().empty())
        return s;
    for (int m = 0; m <= metres; ++m)
        s.points.emplace_back(static_cast<float>(m),
                              run.speedAtMetres(static_cast<float>(m)) * MPH_PER_UNIT);
    return s;
}

/// Energy over distance, one point per metre, 100 % at `topMph` on the speed axis.
engine::LineChart::Series energySeries(const RunAnalysis& run, int raceEvent, float topMph) {
    engine::LineChart::Series s;
    s.color = colourOf(AnalysisPanel::ENERGY_COLOUR);
    const int metres = static_cast<int>(RunAnalysis::eventMetres(raceEvent));
    if (run.energy().empty())
        return s;
    for (int m = 0; m <= metres; ++m)
        s.points.emplace_back(static_cast<float>(m),
                              run.energyAtMetres(static_cast<float>(m)) / 100.0f * topMph);
    return s;
}

/// Only over 200 m and more does a runner run short of energy.
bool showsEnergy(int raceEvent) {
    return raceEvent == RACE_EVENT_200M || raceEvent == RACE_EVENT_400M;
}

/// The time a run took: the race's own time in a live race, else (a ghost, a replay) its
/// recording's length, as the race clocks a bot.
float creditedTime(const PlayerAttributes& a, int) {
    if (a.finishTime >= 0.0f || a.pathLength <= 0)
        return a.finishTime;
    return static_cast<float>(a.pathLength) / RunAnalysis::TICKS_PER_SECOND;
}

std::string coloured(const char* colour, const std::string& text) {
    return fmt::format("<color={}>{}</color>", colour, text);
}

/// "0.183 s", "抢跑" for a false start, "-" for a run without a press.
std::string reactionOf(const RunAnalysis& run) {
    if (!run.reactionTime())
        return "-";
    return run.falseStart() ? "抢跑" : engine::fixed(*run.reactionTime(), 3) + " s";
}

}  // namespace

void AnalysisPanel::open() {
    const RaceManager* rm = gc && gc->raceManager ? gc->raceManager.get() : nullptr;
    if (!rm || !rm->playerAtt)
        return;
    const int event = rm->raceEvent;
    const PlayerAttributes& player = *rm->playerAtt;
    const RunAnalysis run =
        RunAnalysis::ofRacer(player, event, player.pathLength, creditedTime(player, event));
    const std::optional<RunAnalysis> best = bestRun(player, event);
    const std::optional<RunAnalysis> winner = winnerRun(event);
    fill(event, run, best ? &*best : nullptr, winner ? &*winner : nullptr);
    object().setActive(true);
}

void AnalysisPanel::close() {
    object().setActive(false);
}

std::optional<RunAnalysis> AnalysisPanel::winnerRun(int raceEvent) const {
    const RaceManager* rm = gc->raceManager.get();
    const PlayerAttributes* winner = nullptr;
    float fastest = 0.0f;
    for (const auto& racer : gc->racers) {
        const auto att =
            racer ? racer->getComponent<PlayerAttributes>() : engine::Ref<PlayerAttributes>();
        if (!att || att.get() == rm->playerAtt.get() || att->pathLength <= 0)
            continue;
        const float t = creditedTime(*att, raceEvent);
        if (t >= 0.0f && (!winner || t < fastest)) {
            winner = att.get();
            fastest = t;
        }
    }
    const float own = creditedTime(*rm->playerAtt, raceEvent);
    if (!winner || (own >= 0.0f && own <= fastest))
        return std::nullopt;
    return RunAnalysis::ofRacer(*winner, raceEvent, winner->pathLength, fastest);
}

std::optional<RunAnalysis> AnalysisPanel::bestRun(const PlayerAttributes& player,
                                                  int raceEvent) const {
    if (player.id.empty() || !player.personalBests || !isRaceEvent(raceEvent) ||
        (*player.personalBests)[static_cast<std::size_t>(raceEvent)] < 0.0f)
        return std::nullopt;
    // A replay's racer carries the replay record's key; its best is under the racer's own ID.
    std::string id = player.id;
    if (id.ends_with(RacerStore::REPLAY_SUFFIX))
        id.resize(id.size() - RacerStore::REPLAY_SUFFIX.size());
    // The stored best is read as a ghost of it would be, and put away again.
    auto stored = gc->racerStore().loadRacer(id, raceEvent, "Ghost (Back End)", false, false);
    if (!stored)
        return std::nullopt;
    std::optional<RunAnalysis> best;
    if (const auto att = stored->getComponent<PlayerAttributes>()) {
        const float time = (*att->personalBests)[static_cast<std::size_t>(raceEvent)];
        best = RunAnalysis::ofRacer(*att, raceEvent, att->pathLength, time);
    }
    gc->scene().destroy(stored);
    return best;
}

void AnalysisPanel::fill(int raceEvent, const RunAnalysis& run, const RunAnalysis* best,
                         const RunAnalysis* winner) {
    const float metres = RunAnalysis::eventMetres(raceEvent);
    float top = std::max(run.topSpeed(), LEAST_TOP_MPH / MPH_PER_UNIT);
    for (const RunAnalysis* other : {best, winner})
        if (other)
            top = std::max(top, other->topSpeed());
    const float topMph = std::ceil(top * MPH_PER_UNIT / 5.0f) * 5.0f;
    if (chart) {
        chart->xRange = {0.0f, metres};
        chart->yRange = {0.0f, topMph};
        chart->series.clear();
        // The winner first and this run last, so this run is drawn on top.
        if (winner)
            chart->series.push_back(speedSeries(*winner, raceEvent, WINNER_COLOUR));
        if (best)
            chart->series.push_back(speedSeries(*best, raceEvent, BEST_RUN_COLOUR));
        if (showsEnergy(raceEvent) && !run.energy().empty())
            chart->series.push_back(energySeries(run, raceEvent, topMph));
        chart->series.push_back(speedSeries(run, raceEvent, THIS_RUN_COLOUR));
    }
    if (yMaxText)
        yMaxText->text = engine::formatFloat(topMph) + " mph";
    if (xMaxText)
        xMaxText->text = engine::formatFloat(metres) + " m";
    if (legendText) {
        std::string legend = coloured(THIS_RUN_COLOUR, "本次");
        if (best)
            legend += "   " + coloured(BEST_RUN_COLOUR, "最好");
        if (winner)
            legend += "   " + coloured(WINNER_COLOUR, "冠军");
        if (showsEnergy(raceEvent) && !run.energy().empty())
            legend += "   " + coloured(ENERGY_COLOUR, "能量 %");
        legendText->text = legend;
    }
    if (summaryText)
        summaryText->text = summary(run, best);
    fillSplits(run, best);
}

std::string AnalysisPanel::summary(const RunAnalysis& run, const RunAnalysis* best) const {
    // The best run's reaction comes from its stored inputs, as this run's from the race's.
    std::string reaction = "反应: " + reactionOf(run);
    if (best)
        reaction += "  (最好: " + reactionOf(*best) + ")";
    return fmt::format("{}\n步数: {}\n步频: {} 步/s\n最高速度: {} mph ({} m)", reaction,
                       run.strides(), engine::fixed(run.cadence(), 2),
                       engine::fixed(run.topSpeed() * MPH_PER_UNIT, 1),
                       engine::fixed(run.topSpeedMetres(), 0));
}

void AnalysisPanel::fillSplits(const RunAnalysis& run, const RunAnalysis* best) {
    const std::vector<float>& splits = run.splits();
    const std::vector<float> none;
    const std::vector<float>& bests = best ? best->splits() : none;
    for (std::size_t c = 0; c < splitColumns.size(); ++c) {
        if (!splitColumns[c])
            continue;
        std::string column;
        if (c == 0)
            column = splits.empty() ? "没有分段时间" : "";
        for (std::size_t k = c * SPLIT_ROWS; k < splits.size() && k < (c + 1) * SPLIT_ROWS; ++k) {
            const int mark = static_cast<int>((k + 1) * RunAnalysis::SPLIT_METRES);
            std::string row = fmt::format("{:>3}m {:>6}", mark, engine::fixed(splits[k], 2));
            if (k < bests.size()) {
                // Signed and coloured as shown: a gap that rounds to 0.00 is no loss.
                const float d = std::round((splits[k] - bests[k]) * 100.0f) / 100.0f;
                const std::string diff = (d > 0.0f ? "+" : "") + engine::fixed(d, 2);
                row += fmt::format(" {:>6} ", engine::fixed(bests[k], 2)) +
                       coloured(d > 0.0f ? "#ff7070" : "#70ff70", diff);
            }
            column += (column.empty() ? "" : "\n") + row;
        }
        splitColumns[c]->text = column;
    }
}

void AnalysisPanel::remapRefs(const engine::RefRemap& remap) {
    remap.remap(gc);
    remap.remap(chart);
    remap.remap(yMaxText);
    remap.remap(xMaxText);
    remap.remap(legendText);
    remap.remap(summaryText);
    for (auto& column : splitColumns)
        remap.remap(column);
}

}  // namespace game
