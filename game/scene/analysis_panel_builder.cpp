#include "game/scene/analysis_panel_builder.h"

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/line_chart.h"
#include "engine/ui/text.h"
#include "game/scene/ui_builder.h"
#include "game/ui/analysis_panel.h"

namespace game {
namespace {

// Layout in the canvas's 1920x1080 reference units, bottom-left anchored: everything stays
// within x 1650 and y 1070, the part a 4:3 window shows. The panel covers the result sheet and
// leaves the screen's buttons along the bottom free. The Analysis Button sits in the top-left
// corner, clear of a full field's eight sheet lines.
constexpr glm::vec2 BUTTON_CENTRE{250.0f, 1000.0f};
constexpr glm::vec2 BUTTON_SIZE{360.0f, 80.0f};
constexpr glm::vec2 PANEL_CENTRE{850.0f, 640.0f};
constexpr glm::vec2 PANEL_SIZE{1580.0f, 840.0f};
// Opaque: the sheet behind would show through the figures.
constexpr glm::vec4 PANEL_COLOUR{0.05f, 0.07f, 0.11f, 1.0f};
// Panel-local from here on (origin at the panel's bottom-left).
constexpr glm::vec2 TITLE_CENTRE{790.0f, 800.0f};
constexpr glm::vec2 CHART_CENTRE{495.0f, 540.0f};
constexpr glm::vec2 CHART_SIZE{810.0f, 320.0f};
constexpr glm::vec4 CHART_BACKGROUND{1.0f, 1.0f, 1.0f, 0.07f};
constexpr float CHART_LINE_WIDTH = 4.0f;
constexpr float LABEL_GAP = 28.0f;
constexpr glm::vec2 SUMMARY_CENTRE{1240.0f, 560.0f};
constexpr glm::vec2 SUMMARY_SIZE{600.0f, 340.0f};
// The split table: up to four columns of ten rows (the 400m) across the bottom.
constexpr int SPLIT_COLUMNS = 4;
constexpr float SPLITS_LEFT = 40.0f;
constexpr float SPLIT_COLUMN_WIDTH = 380.0f;
constexpr float SPLITS_CENTRE_Y = 180.0f;
constexpr float SPLITS_HEIGHT = 320.0f;
constexpr int TITLE_FONT_SIZE = 44;
constexpr int LABEL_FONT_SIZE = 28;
constexpr int SUMMARY_FONT_SIZE = 32;
constexpr int SPLIT_FONT_SIZE = 24;
constexpr glm::vec2 CLOSE_CENTRE{1470.0f, 800.0f};
constexpr glm::vec2 CLOSE_SIZE{180.0f, 64.0f};
constexpr const char* FINISH_SCREEN_BUTTONS[] = {"Restart Button", "Replay Button",
                                                 "Results Back Button"};

}  // namespace

void AnalysisPanelBuilder::build(engine::Ref<engine::GameObject> screen) {
    // The button first: the open panel is drawn over it.
    auto analysisButton = ui_.button("Analysis Button", screen, BUTTON_CENTRE, BUTTON_SIZE, "分析");
    auto panelObject = ui_.panel("Analysis Panel", screen, PANEL_CENTRE, PANEL_SIZE, PANEL_COLOUR);
    auto panel = panelObject->addComponent<AnalysisPanel>();
    panel->gc = gc_;
    ui_.text("Analysis Title", panelObject, TITLE_CENTRE, {500.0f, 70.0f}, "跑步分析",
             TITLE_FONT_SIZE);

    auto chartObject =
        ui_.panel("Speed Chart", panelObject, CHART_CENTRE, CHART_SIZE, CHART_BACKGROUND);
    panel->chart = chartObject->addComponent<engine::LineChart>();
    panel->chart->lineWidth = CHART_LINE_WIDTH;
    const float left = CHART_CENTRE.x - CHART_SIZE.x * 0.5f;
    const float right = CHART_CENTRE.x + CHART_SIZE.x * 0.5f;
    const float bottom = CHART_CENTRE.y - CHART_SIZE.y * 0.5f;
    const float top = CHART_CENTRE.y + CHART_SIZE.y * 0.5f;
    panel->yMaxText = ui_.text("Chart Speed Label", panelObject, {left + 80.0f, top + LABEL_GAP},
                               {180.0f, 44.0f}, "", LABEL_FONT_SIZE);
    ui_.text("Chart Origin Label", panelObject, {left, bottom - LABEL_GAP}, {80.0f, 44.0f}, "0",
             LABEL_FONT_SIZE);
    ui_.text("Chart Axis Label", panelObject, {CHART_CENTRE.x, bottom - LABEL_GAP}, {420.0f, 44.0f},
             "距离 (m) / 速度 (mph)", LABEL_FONT_SIZE);
    panel->xMaxText =
        ui_.text("Chart Distance Label", panelObject, {right - 50.0f, bottom - LABEL_GAP},
                 {160.0f, 44.0f}, "", LABEL_FONT_SIZE);
    panel->legendText =
        ui_.text("Chart Legend", panelObject, {CHART_CENTRE.x + 100.0f, top + LABEL_GAP},
                 {620.0f, 44.0f}, "", LABEL_FONT_SIZE);
    panel->summaryText = ui_.text("Analysis Summary", panelObject, SUMMARY_CENTRE, SUMMARY_SIZE, "",
                                  SUMMARY_FONT_SIZE);
    panel->summaryText->alignment = engine::TextAnchor::MiddleLeft;
    for (int c = 0; c < SPLIT_COLUMNS; ++c) {
        const float x = SPLITS_LEFT + SPLIT_COLUMN_WIDTH * (static_cast<float>(c) + 0.5f);
        auto column =
            ui_.text("Split Column " + std::to_string(c + 1), panelObject, {x, SPLITS_CENTRE_Y},
                     {SPLIT_COLUMN_WIDTH - 10.0f, SPLITS_HEIGHT}, "", SPLIT_FONT_SIZE);
        column->alignment = engine::TextAnchor::UpperLeft;
        panel->splitColumns.push_back(column);
    }
    ui_.button("Analysis Close Button", panelObject, CLOSE_CENTRE, CLOSE_SIZE, "关闭")
        ->onClick.addListener([panel] {
            if (panel)
                panel->close();
        });
    panelObject->setActive(false);

    analysisButton->onClick.addListener([panel] {
        if (panel)
            panel->open();
    });
    // Leaving the results screen closes the panel: the next race opens on its sheet.
    for (const char* name : FINISH_SCREEN_BUTTONS) {
        const auto other = screen->findChild(name);
        if (const auto button =
                other ? other->getComponent<engine::Button>() : engine::Ref<engine::Button>())
            button->onClick.addListener([panel] {
                if (panel)
                    panel->close();
            });
    }
}

}  // namespace game
