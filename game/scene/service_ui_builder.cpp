/*
 * Builds the compliance service's windows and buttons and connects them in both directions: the
 * buttons call the service, and the service gets hooks that ask the game to quit, open the page
 * window or show the clear-data dialog. Clearing data is split accordingly: the start screen's
 * button asks the service, the hook shows the dialog, and the dialog's confirm button runs the
 * caller's function. The global controller must already have its canvas and its start and setup
 * screens, because the new controls are parented to them.
 */
#include "game/scene/service_ui_builder.h"

#include "engine/ui/button.h"
#include "game/consent/compliance_service.h"
#include "game/consent/game_scene_hooks.h"
#include "game/consent/service_page_window.h"
#include "game/scene/ui_style.h"
#include "game/shell/global_controller.h"

namespace game {

namespace {

// Layout, in the canvas's 1920x1080 reference units.

/// A column of small buttons on the start screen's right, above the help button: beside the
/// main column, so a gamepad's first move still lands on the start button.
constexpr glm::vec2 SERVICE_BUTTON{280.0f, 70.0f};
constexpr float SERVICE_COLUMN_X = 1640.0f;
// Four buttons stand at 630, 540, 450 and 360. Each is 70 high, so a step of 90 leaves 20 between
// them.
constexpr float SERVICE_COLUMN_TOP_Y = 630.0f;
constexpr float SERVICE_COLUMN_STEP = 90.0f;
constexpr glm::vec2 PAGE_WINDOW_SIZE{1100.0f, 720.0f};
constexpr glm::vec2 DIALOG_SIZE{900.0f, 420.0f};
constexpr glm::vec2 WIDE_BUTTON{420.0f, 110.0f};
constexpr glm::vec2 DIALOG_BUTTON{320.0f, 100.0f};
/// Between the bot count's "+" and the start button on the setup screen's bottom row.
constexpr glm::vec2 SHORTCUT_CENTRE{1275.0f, 150.0f};
constexpr glm::vec2 SHORTCUT_BUTTON{200.0f, 90.0f};

// Tells the player that a copy of the old data is kept, a promise that the caller's clearConfirmed
// has to honour.
constexpr const char* CLEAR_QUESTION =
    "清除所有参赛者、成绩和设置?\n原来的数据会另存一份, 游戏从头开始。";

}  // namespace

ServiceUiBuilder::ServiceUiBuilder(engine::Scene& scene, engine::Ref<GlobalController> gc)
    : scene_(scene), ui_(scene), gc_(std::move(gc)) {}

// Both the service and the global controller are used here without a null check, so they must be
// valid. The callbacks do test their scene references, because a click or hook can come after the
// object is gone.
void ServiceUiBuilder::build(const std::shared_ptr<ComplianceService>& service,
                             std::function<void()> clearConfirmed) {
    const auto canvas = gc_->canvas;

    // The window gets no title of its own: the heading is a separate text that changes with the
    // page opened.
    const auto pageWindow = ui_.window("Service Page Window", canvas, PAGE_WINDOW_SIZE, "");
    auto page = pageWindow.root->addComponent<ServicePageWindow>();
    page->window = pageWindow.root;
    page->title = ui_.text("Service Page Title", pageWindow.body,
                           {PAGE_WINDOW_SIZE.x * 0.5f, PAGE_WINDOW_SIZE.y - 70.0f},
                           {PAGE_WINDOW_SIZE.x, 110.0f}, "", UiStyle::HEADING_SIZE);
    page->body =
        ui_.text("Service Page Text", pageWindow.body, {PAGE_WINDOW_SIZE.x * 0.5f, 370.0f},
                 {PAGE_WINDOW_SIZE.x - 2.0f * UiStyle::PADDING, 400.0f}, "", UiStyle::LABEL_SIZE);
    auto pageClose = ui_.button("Service Page Close Button", pageWindow.body,
                                {PAGE_WINDOW_SIZE.x * 0.5f, 80.0f}, WIDE_BUTTON, "好的");
    // A gamepad's B closes it, as it does the game's other windows.
    pageClose->isBack = true;
    pageClose->onClick.addListener([page] {
        if (page)
            page->close();
    });

    const auto dialog = ui_.window("Clear Data Dialog", canvas, DIALOG_SIZE, "清除数据");
    ui_.text("Clear Data Question", dialog.body, {DIALOG_SIZE.x * 0.5f, 220.0f},
             {DIALOG_SIZE.x - 2.0f * UiStyle::PADDING, 140.0f}, CLEAR_QUESTION,
             UiStyle::LABEL_SIZE);
    auto dialogRoot = dialog.root;
    auto cancel = ui_.button("Clear Data Cancel Button", dialog.body,
                             {DIALOG_SIZE.x * 0.5f - 200.0f, 75.0f}, DIALOG_BUTTON, "取消");
    // Back is tied to cancel, so leaving the dialog with a gamepad's B keeps the data.
    cancel->isBack = true;
    cancel->onClick.addListener([dialogRoot] {
        if (dialogRoot)
            dialogRoot->setActive(false);
    });
    ui_.button("Clear Data Confirm Button", dialog.body, {DIALOG_SIZE.x * 0.5f + 200.0f, 75.0f},
               DIALOG_BUTTON, "清除")
        ->onClick.addListener([dialogRoot, clearConfirmed] {
            // The dialog is hidden first, so it is already out of the way whatever the function
            // then does to the scene.
            if (dialogRoot)
                dialogRoot->setActive(false);
            // Calling an empty std::function would throw, so this test lets a caller pass none.
            if (clearConfirmed)
                clearConfirmed();
        });

    ComplianceService::Hooks hooks;
    hooks.exitApplication = [gc = gc_] {
        // Just raises a flag: the hook returns to the service at once, and quitting is left to
        // whoever reads the flag.
        if (gc)
            gc->quitRequested = true;
    };
    hooks.openPanel = [page](const std::string& title, const std::string& text) {
        if (page)
            page->open(title, text);
    };
    hooks.clearData = [dialogRoot] {
        if (dialogRoot)
            dialogRoot->setActive(true);
    };
    service->setHooks(std::move(hooks));

    // Top down: the pages, then clear data.
    struct ServiceButton {
        const char* name;
        const char* label;
        std::function<void()> action;
    };
    // Each action captures the service by shared pointer, which keeps it alive as long as a button
    // can still call it.
    const ServiceButton buttons[] = {
        {"Privacy Button", "隐私政策",
         [service] { service->openPage(ComplianceService::Page::PrivacyPolicy); }},
        {"Contact Us Button", "客服",
         [service] { service->openPage(ComplianceService::Page::CustomerService); }},
        {"More Games Button", "更多游戏",
         [service] { service->openPage(ComplianceService::Page::MoreGames); }},
        {"Clear Data Button", "清除数据", [service] { service->clearData(); }},
    };
    float y = SERVICE_COLUMN_TOP_Y;
    for (const ServiceButton& b : buttons) {
        ui_.button(b.name, gc_->StartScreen, {SERVICE_COLUMN_X, y}, SERVICE_BUTTON, b.label)
            ->onClick.addListener(b.action);
        y -= SERVICE_COLUMN_STEP;
    }

    ui_.button("Shortcut Button", gc_->SetupScreen, SHORTCUT_CENTRE, SHORTCUT_BUTTON, "添加到桌面")
        ->onClick.addListener([service, gc = gc_] {
            // The result tests true on failure, so the first of the two messages is the error. The
            // routine is started on the global controller and can go on after this click handler
            // returns.
            const auto error = service->createShortcut();
            if (gc)
                gc->startRoutine(gc->showNotificationBlip(
                    error ? "无法添加桌面快捷方式。" : "已添加桌面快捷方式。", 3.0f));
        });

    // Placed beside the global controller, under the same parent, and given the service so that
    // the scene's own hooks can reach it.
    scene_.createObject("Game Scene", gc_->object().parent())
        ->addComponent<GameSceneHooks>()
        ->service = service;
}

}  // namespace game
