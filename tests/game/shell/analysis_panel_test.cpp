// The results screen's analysis, opened by a person after a race and after its replay.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/ui/line_chart.h"
#include "engine/ui/text.h"
#include "game/racer/player_attributes.h"
#include "game/shell/pref_keys.h"
#include "game/ui/analysis_panel.h"
#include "tests/game/shell/shell_fixture.h"

namespace game {
namespace {

/// A race run to the finish, its analysis, its replay and the replay's analysis.
std::string raceAndAnalysis() {
    return std::string(R"(
wait-until screen "Empty Screen"
click "Welcome Close Button"
wait-until screen "Start Screen"
click "Start Game Button"
wait-until screen "Setup Screen"
click "Start Race Button"
)" + test_support::runToTheFinish() +
                       R"(wait 8
wait 0.5
click "Analysis Button"
expect-text "Analysis Summary" "反应: 0.2"
expect-text "Split Column 1" "100m"
wait 0.5
click "Analysis Close Button"
click "Replay Button"
wait-until screen "Countdown Screen"
wait-until screen "Finish Screen" 40
click "Analysis Button"
wait 0.5
quit
)");
}

class AnalysisPanelTest : public test_support::ShellTest {
  protected:
    AnalysisPanel& panel() {
        return *gc().FinishScreen->findDescendant("Analysis Panel")->getComponent<AnalysisPanel>();
    }
};

TEST_F(AnalysisPanelTest, ThePanelShowsTheRunAndItsReplayShowsTheSameChart) {
    storeRacer("Ann");
    session().prefs().setInt(PrefKeys::HAS_INITIAL_SETUP, 1);
    session().prefs().setInt(PrefKeys::HAS_FIRST_RACE, 1);
    stopGame();

    startGame(0, engine::AutomationScript::parse(raceAndAnalysis()));
    std::vector<engine::LineChart::Series> live;
    std::vector<std::string> liveSplits;
    for (int i = 0; i < 60 * 120 && !session().quitRequested(); ++i) {
        session().runFrame(test_support::FRAME_DT);
        if (live.empty() && panel().object().activeSelf()) {
            live = panel().chart->series;
            liveSplits.push_back(panel().splitColumns[0]->text);
        }
    }
    ASSERT_EQ(session().scriptFailure(), "");
    ASSERT_TRUE(panel().object().activeSelf());

    // Live: this run drawn last, a point a metre.
    ASSERT_FALSE(live.empty());
    const engine::LineChart::Series& run = live.back();
    ASSERT_EQ(run.points.size(), 101u) << "a point a metre from 0 to 100 m";
    EXPECT_FLOAT_EQ(run.points.back().x, 100.0f);
    float top = 0.0f;
    for (const glm::vec2& p : run.points)
        top = std::max(top, p.y);
    EXPECT_GT(top, 10.0f) << "mph";
    EXPECT_EQ(panel().chart->xRange, glm::vec2(0.0f, 100.0f));

    // The replay's chart of the player's run is the live one, point for point (to the seven
    // figures a stored run keeps), and now the run is the racer's best as well.
    const engine::LineChart::Series& replayed = panel().chart->series.back();
    ASSERT_EQ(replayed.points.size(), run.points.size());
    for (std::size_t k = 0; k < run.points.size(); ++k) {
        EXPECT_EQ(replayed.points[k].x, run.points[k].x);
        EXPECT_NEAR(replayed.points[k].y, run.points[k].y, 1e-5f * run.points[k].y) << k << " m";
    }
    EXPECT_NE(panel().legendText->text.find("最好"), std::string::npos)
        << "the racer's stored best is charted too: " << panel().legendText->text;
    EXPECT_NE(panel().summaryText->text.find("步数"), std::string::npos);
    // The best run's reaction is read from its stored inputs.
    EXPECT_NE(panel().summaryText->text.find("(最好: 0.2"), std::string::npos)
        << panel().summaryText->text;
}

}  // namespace
}  // namespace game
