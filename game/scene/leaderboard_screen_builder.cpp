#include "game/scene/leaderboard_screen_builder.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/online/leaderboard_entry_button_controller.h"
#include "game/online/leaderboard_manager.h"
#include "game/scene/ui_builder.h"
#include "game/scene/ui_style.h"
#include "game/shell/global_controller.h"
#include "game/ui/tooltip_controller.h"

namespace game {
namespace {

/// The board buttons along the top: the four race events, then the two score boards.
struct BoardButton {
    const char* name;
    const char* label;
    int board;
};
constexpr BoardButton BOARD_BUTTONS[] = {
    {"Leaderboard 60m Button", "60m", 0},          {"Leaderboard 100m Button", "100m", 1},
    {"Leaderboard 200m Button", "200m", 2},        {"Leaderboard 400m Button", "400m", 3},
    {"Leaderboard Total Score Button", "总分", 4}, {"Leaderboard Best Racer Button", "最佳选手", 5},
};
constexpr glm::vec2 BOARD_BUTTON{260.0f, 90.0f};
constexpr float BOARD_ROW_Y = 925.0f;
constexpr float BOARD_FIRST_X = 235.0f;
constexpr float BOARD_STEP_X = 290.0f;
constexpr glm::vec2 SIDE_BUTTON{300.0f, 90.0f};
constexpr float SIDE_X = 1700.0f;
constexpr int HEADER_FONT_SIZE = 48;
constexpr int ROW_FONT_SIZE = 32;
constexpr int INDICATOR_FONT_SIZE = 44;
/// Ten rows from just under the board buttons, ending short of the side buttons (x 1550).
constexpr glm::vec2 ROW_SIZE{1430.0f, 64.0f};
constexpr glm::vec2 FIRST_ROW_CENTRE{825.0f, 800.0f};
constexpr float ROW_SPACING = 70.0f;
constexpr glm::vec4 TOOLTIP_COLOUR = UiStyle::WINDOW;
/// Behind the rows and the indicators.
constexpr glm::vec2 BOARD_PANEL_CENTRE{815.0f, 480.0f};
constexpr glm::vec2 BOARD_PANEL_SIZE{1460.0f, 800.0f};
/// A row's friend button at the row's right end (row coordinates), after the reaction column
/// and clear of the side column.
constexpr glm::vec2 FRIEND_BUTTON_CENTRE{1345.0f, 32.0f};
constexpr glm::vec2 FRIEND_BUTTON_SIZE{150.0f, 56.0f};
/// The display name entry and its button, under the rows on the board's panel's lower edge; in
/// the panel's own units, so that they stay with it on windows wider than 16:9.
constexpr glm::vec2 NAME_INPUT_CENTRE{345.0f, 10.0f};
constexpr glm::vec2 NAME_INPUT_SIZE{640.0f, 60.0f};
constexpr glm::vec2 RENAME_BUTTON_CENTRE{815.0f, 10.0f};
constexpr glm::vec2 RENAME_BUTTON_SIZE{260.0f, 60.0f};
constexpr glm::vec4 INPUT_COLOUR{1.0f, 1.0f, 1.0f, 0.9f};
constexpr glm::vec4 INPUT_TEXT_COLOUR{0.1f, 0.1f, 0.1f, 1.0f};
/// The service takes display names of up to 25 characters.
constexpr int DISPLAY_NAME_LIMIT = 25;

}  // namespace

LeaderboardScreenBuilder::LeaderboardScreenBuilder(engine::Scene& scene, UiBuilder& ui,
                                                   engine::Ref<GlobalController> gc,
                                                   engine::Ref<engine::GameObject> canvas)
    : scene_(scene), ui_(ui), gc_(gc), canvas_(canvas) {}

void LeaderboardScreenBuilder::build(engine::Ref<engine::GameObject> screen) {
    // On the screen's own object: every entry to the screen resets it (onEnable).
    const auto lbm = screen->addComponent<LeaderboardManager>();
    lbm->gc = gc_;
    gc_->leaderboardManager = lbm;
    gc_->connectOnline();

    // The board's name above the row of board buttons, clear of both the window's top and them.
    lbm->headerText = ui_.text("Leaderboard Header Text", screen, {760.0f, 1025.0f},
                               {800.0f, 70.0f}, "", HEADER_FONT_SIZE, UiStyle::PANEL);
    const auto boardPanel = ui_.panel("Leaderboard Panel", screen, BOARD_PANEL_CENTRE,
                                      BOARD_PANEL_SIZE, UiStyle::PANEL);
    for (std::size_t i = 0; i < std::size(BOARD_BUTTONS); ++i) {
        const BoardButton& b = BOARD_BUTTONS[i];
        const auto button = ui_.button(
            b.name, screen, {BOARD_FIRST_X + BOARD_STEP_X * static_cast<float>(i), BOARD_ROW_Y},
            BOARD_BUTTON, b.label);
        const int board = b.board;
        button->onClick.addListener([lbm, board] {
            if (lbm)
                lbm->init(board);
        });
        lbm->eventButtons.push_back(button);
    }

    auto side = [&](const char* name, float y, const char* label) {
        return ui_.button(name, screen, {SIDE_X, y}, SIDE_BUTTON, label);
    };
    side("Leaderboard Mode Button", 820.0f, "全球/朋友")->onClick.addListener([lbm] {
        if (lbm)
            lbm->toggleLeaderboardMode();
    });
    side("Leaderboard Refresh Button", 710.0f, "刷新")->onClick.addListener([lbm] {
        if (lbm)
            lbm->refresh();
    });
    side("Previous Page Button", 600.0f, "上一页")->onClick.addListener([lbm] {
        if (lbm)
            lbm->prevPage();
    });
    side("Next Page Button", 490.0f, "下一页")->onClick.addListener([lbm] {
        if (lbm)
            lbm->nextPage();
    });
    lbm->pageNumText = ui_.text("Page Number Text", screen, {SIDE_X, 400.0f}, {300.0f, 60.0f}, "1",
                                ROW_FONT_SIZE, UiStyle::PANEL);
    lbm->yourRankButton = side("Your Rank Button", 300.0f, "我的排名");
    lbm->yourRankButton->onClick.addListener([lbm] {
        if (lbm)
            lbm->getLeaderboardAroundThisUser();
    });
    lbm->yourRankButton->interactable = false;
    lbm->yourRankNumText = ui_.text("Your Rank Text", screen, {SIDE_X, 220.0f}, {300.0f, 60.0f},
                                    "#", ROW_FONT_SIZE, UiStyle::PANEL);

    lbm->loadingIcon = ui_.text("Loading Icon", screen, {760.0f, 540.0f}, {400.0f, 80.0f}, "...",
                                INDICATOR_FONT_SIZE)
                           ->gameObject();
    lbm->loadingIcon->setActive(false);
    lbm->noConnectionIndicator = ui_.text("No Connection Indicator", screen, {760.0f, 460.0f},
                                          {900.0f, 80.0f}, "<No connection!>", INDICATOR_FONT_SIZE)
                                     ->gameObject();
    lbm->noConnectionIndicator->setActive(false);
    lbm->selectEventIndicator = ui_.text("Select Event Indicator", screen, {760.0f, 620.0f},
                                         {900.0f, 80.0f}, "选择项目", INDICATOR_FONT_SIZE)
                                    ->gameObject();

    lbm->grid = ui_.fullPanel("Leaderboard Grid", screen);
    lbm->rowSpacing = ROW_SPACING;
    const auto row = ui_.button("Leaderboard Entry", screen, FIRST_ROW_CENTRE, ROW_SIZE, "");
    // Rows are light controls with dark text, as every button; then the reaction of the
    // entry's run, as the service worked it out of the uploaded inputs (wide enough for
    // "反应 0.20" on one line), and the friend button.
    for (const auto& t : {ui_.text("Text_Placing", row->gameObject(), {80.0f, 32.0f},
                                   {140.0f, 64.0f}, "", ROW_FONT_SIZE),
                          ui_.text("Text_Username", row->gameObject(), {360.0f, 32.0f},
                                   {400.0f, 64.0f}, "", ROW_FONT_SIZE),
                          ui_.text("Text_Racername", row->gameObject(), {700.0f, 32.0f},
                                   {260.0f, 64.0f}, "", ROW_FONT_SIZE),
                          ui_.text("Text_Score", row->gameObject(), {945.0f, 32.0f},
                                   {210.0f, 64.0f}, "", ROW_FONT_SIZE),
                          ui_.text("Text_Reaction", row->gameObject(), {1160.0f, 32.0f},
                                   {200.0f, 64.0f}, "", ROW_FONT_SIZE)})
        t->color = UiStyle::TEXT_ON_LIGHT;
    ui_.button(std::string(LeaderboardEntryButtonController::FRIEND_BUTTON), row->gameObject(),
               FRIEND_BUTTON_CENTRE, FRIEND_BUTTON_SIZE, "加好友");
    row->gameObject()->addComponent<LeaderboardEntryButtonController>();
    row->gameObject()->addComponent<engine::PointerEvents>();
    row->gameObject()->setActive(false);
    lbm->entryTemplate = row->gameObject();

    buildDisplayNameEntry(boardPanel, lbm);

    const auto tipRoot = ui_.panel("Leaderboard Tooltip", screen, {960.0f, 540.0f}, {0.0f, 0.0f});
    // It follows the pointer in canvas units from the corner.
    UiBuilder::anchorBottomLeft(tipRoot);
    const auto tooltip = tipRoot->addComponent<TooltipController>();
    const auto box = ui_.panel("Leaderboard Tooltip Box", tipRoot, {0.0f, 0.0f}, {200.0f, 60.0f},
                               TOOLTIP_COLOUR);
    tooltip->backgroundImage = box->getComponent<engine::Image>();
    // It rides under the pointer: were it a target, it would take the next click itself.
    tooltip->backgroundImage->raycastTarget = false;
    tooltip->backgroundRect = box->getComponent<engine::RectTransform>();
    tooltip->text = ui_.text("Leaderboard Tooltip Text", tipRoot, {0.0f, 0.0f}, {200.0f, 60.0f}, "",
                             ROW_FONT_SIZE);
    tooltip->gc = gc_;
    tooltip->canvas = canvas_;
    lbm->tooltipController = tooltip;

    ui_.button("Leaderboard Back Button", screen, {SIDE_X, 100.0f}, SIDE_BUTTON, "返回")
        ->onClick.addListener([gc = gc_] {
            if (gc)
                gc->goStartScreen();
        });
}

void LeaderboardScreenBuilder::buildDisplayNameEntry(engine::Ref<engine::GameObject> boardPanel,
                                                     engine::Ref<LeaderboardManager> lbm) {
    const auto input = ui_.panel("Display Name Input", boardPanel, NAME_INPUT_CENTRE,
                                 NAME_INPUT_SIZE, INPUT_COLOUR);
    const auto typed =
        ui_.text("Text", input, NAME_INPUT_SIZE * 0.5f, NAME_INPUT_SIZE, "", ROW_FONT_SIZE);
    typed->color = INPUT_TEXT_COLOUR;
    const auto field = input->addComponent<engine::InputField>();
    field->characterLimit = DISPLAY_NAME_LIMIT;
    lbm->displayNameInput = field;
    ui_.button("Rename Button", boardPanel, RENAME_BUTTON_CENTRE, RENAME_BUTTON_SIZE, "改名")
        ->onClick.addListener([lbm] {
            if (lbm)
                lbm->renameUser();
        });
}

}  // namespace game
