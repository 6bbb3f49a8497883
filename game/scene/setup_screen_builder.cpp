/*
 * Completes the setup screen and builds the delete dialog, the settings and tips windows and the
 * tooltip, then connects them to the scripts that run them. The global controller is the meeting
 * place: its screens and settings manager must exist beforehand, and the new dialog, tips and
 * tooltip controllers are stored on it for other steps to pick up. Windows are built first and
 * bound last, since binding reads the references left by the building steps. Most buttons are
 * bound by object name, so renaming one means changing its binding too.
 */
#include "game/scene/setup_screen_builder.h"

#include <functional>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/online/rival_finder.h"
#include "game/progression/unlock_manager.h"
#include "game/race/music_manager.h"
#include "game/race/race_event.h"
#include "game/scene/audio_scene_builder.h"
#include "game/scene/ui_style.h"
#include "game/shell/global_controller.h"
#include "game/ui/button_handler.h"
#include "game/ui/delete_dialog_controller.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/settings_manager.h"
#include "game/ui/slider_value_label.h"
#include "game/ui/tips_manager.h"
#include "game/ui/tooltip_controller.h"

namespace game {

namespace {

// Layout and tuning, in the canvas's 1920x1080 reference units.

constexpr glm::vec2 SCREEN_CENTRE{960.0f, 540.0f};
constexpr glm::vec2 WIDE_BUTTON{420.0f, 110.0f};
constexpr glm::vec2 KEY_BUTTON{320.0f, 90.0f};
/// A window: its controls under a title bar.
constexpr glm::vec2 WINDOW_SIZE{1100.0f, 720.0f};
/// The settings window is taller: the sound settings stand below the keys, the display and
/// the camera, so it still fits a 4:3 window.
constexpr glm::vec2 SETTINGS_WINDOW_SIZE{1100.0f, 900.0f};
constexpr glm::vec2 DIALOG_SIZE{560.0f, 300.0f};
/// Between the player and ghost lists, above the bot count; within a 4:3 window's part.
constexpr glm::vec2 RIVAL_BUTTON_CENTRE{960.0f, 290.0f};
constexpr glm::vec2 RIVAL_BUTTON_SIZE{360.0f, 90.0f};
constexpr int BODY_FONT_SIZE = UiStyle::BODY_SIZE;
constexpr int SMALL_FONT_SIZE = UiStyle::SMALL_SIZE;
/// A racer button: wide enough for a sixteen-letter name and a time, leaving the delete
/// control room inside the 640-unit list.
constexpr glm::vec2 RACER_BUTTON_CELL{560.0f, 80.0f};
// Rows are 80 high with 10 between them, so the list advances 90 units per racer.
constexpr glm::vec2 RACER_BUTTON_SPACING{0.0f, 10.0f};
constexpr glm::vec4 DIALOG_COLOUR = UiStyle::DIALOG;
constexpr glm::vec4 CONTROL_COLOUR = UiStyle::CONTROL_NORMAL;
constexpr glm::vec4 CHECK_COLOUR = UiStyle::ACCENT;
constexpr glm::vec4 DARK_TEXT = UiStyle::TEXT_ON_LIGHT;
/// The tooltip box reads as a dark label over any screen; its corner sits beside the pointer
/// so the pointer never covers the text.
constexpr glm::vec4 TOOLTIP_COLOUR = UiStyle::WINDOW;
constexpr glm::vec2 TOOLTIP_OFFSET{18.0f, -18.0f};
constexpr glm::vec2 TOOLTIP_PADDING{24.0f, 18.0f};
constexpr int TOOLTIP_FONT_SIZE = 28;
/// The camera distance the slider covers; the camera itself keeps to 0.1..1.
constexpr float CAMERA_SLIDER_MIN = 0.0f;
/// The slider: a thin track with a gold fill, a handle to grab and its value beside it.
constexpr glm::vec2 SLIDER_SIZE{360.0f, 70.0f};
constexpr float SLIDER_TRACK_HEIGHT = 16.0f;
constexpr glm::vec2 SLIDER_HANDLE_SIZE{30.0f, 60.0f};
constexpr float SLIDER_VALUE_WIDTH = 120.0f;
/// Room at the dropdown's right for its arrow.
constexpr float DROPDOWN_ARROW_WIDTH = 60.0f;
constexpr float CAMERA_SLIDER_MAX = 1.0f;
/// Display modes of the dropdown: the first-run default and the window.
const char* const DISPLAY_MODES[] = {"Full screen", "Windowed"};

// Indexed by race event: bindControls passes the same index to the tooltip, so the order has to
// follow the event numbers. The array has RACE_EVENT_COUNT slots, and an event added without a
// name here would leave a null pointer in the last one.
constexpr const char* EVENT_BUTTON_NAMES[RACE_EVENT_COUNT] = {
    "Event 60m Button", "Event 100m Button", "Event 200m Button", "Event 400m Button"};

/// The first-race tip as authored: what the two leg controls do.
constexpr const char* FIRST_RACE_HEADER = "<b>第一场比赛!</b>";
constexpr const char* FIRST_RACE_BODY0 = "按住 L / R 抬起腿, 松开时脚落地发力。";
constexpr const char* FIRST_RACE_BODY1 = "左右交替, 找到自己的节奏!";

// Finds the named object under the root and adds the action to its button. A missing root, object
// or Button component is passed over silently, so a misspelt name shows up as a button that does
// nothing. Actions are added, not replaced, so a name should be bound once.
void onClick(const engine::Ref<engine::GameObject>& root, const char* name,
             std::function<void()> fn) {
    if (!root)
        return;
    const auto target = root->findDescendant(name);
    if (!target)
        return;
    if (auto button = target->getComponent<engine::Button>())
        button->onClick.addListener(std::move(fn));
}

// Reuses the object's pointer events if it has them and adds them otherwise, so different
// listeners can share one component. A null object gives an empty reference, which the caller has
// to test.
engine::Ref<engine::PointerEvents> pointerEventsOf(const engine::Ref<engine::GameObject>& obj) {
    if (!obj)
        return {};
    auto events = obj->getComponent<engine::PointerEvents>();
    return events ? events : obj->addComponent<engine::PointerEvents>();
}

}  // namespace

SetupScreenBuilder::SetupScreenBuilder(engine::Scene& scene, UiBuilder& ui,
                                       engine::Ref<GlobalController> gc,
                                       engine::Ref<engine::GameObject> canvas)
    : scene_(scene), ui_(ui), gc_(std::move(gc)), canvas_(std::move(canvas)) {}

void SetupScreenBuilder::buildSetupScreen() {
    const auto s = gc_->SetupScreen;
    // Either list may be absent; the other is still set up.
    for (const auto& list : {gc_->playerSelectButtonList, gc_->ghostSelectButtonList}) {
        if (!list)
            continue;
        list->cellSize = RACER_BUTTON_CELL;
        list->spacing = RACER_BUTTON_SPACING;
    }
    // Made here without an action; the binding by name further down gives it one.
    ui_.button("Setup Back Button", s, {320.0f, 150.0f}, WIDE_BUTTON, "返回");
    // Between the two lists, above the bot count: the ghost it adds appears in the list beside.
    auto rival = s->addComponent<RivalFinder>();
    rival->gc = gc_;
    ui_.button("Rival Button", s, RIVAL_BUTTON_CENTRE, RIVAL_BUTTON_SIZE, "追对手")
        ->onClick.addListener([rival] {
            if (rival)
                rival->findRival();
        });
    buildDeleteDialog();

    // Sits beside the global controller and not under the setup screen, so hiding the screen does
    // not switch it off.
    auto handler = scene_.createObject("Button Handler", gc_->object().parent())
                       ->addComponent<ButtonHandler>();
    handler->gc = gc_;
    // Copied once at this point, so the global controller must have its task manager before this
    // method runs.
    handler->taskManager = gc_->taskManager;

    // The callbacks below capture this local reference instead of the builder's member, so they do
    // not depend on the builder still existing when a button is clicked.
    auto gc = gc_;
    // The start and new-racer buttons are not made in this method, so they must already be under
    // the setup screen for these bindings to take hold.
    onClick(s, "Start Race Button", [handler] {
        if (handler)
            handler->startRace();
    });
    onClick(s, "Setup Back Button", [gc] {
        if (gc)
            gc->goStartScreen();
    });
    onClick(s, "New Racer Button", [gc] {
        if (gc)
            gc->goCharacterCreatorScreen();
    });
}

// Builds the dialog, gives its controller the widgets and both lists, and leaves it hidden. It
// reads the lists from the global controller, so they have to be there first for their delete
// controls to reach the dialog.
void SetupScreenBuilder::buildDeleteDialog() {
    auto dialog =
        ui_.panel("Delete Dialog", gc_->SetupScreen, SCREEN_CENTRE, DIALOG_SIZE, DIALOG_COLOUR);
    // Opened under the pointer: placed from the screen's corner.
    UiBuilder::anchorBottomLeft(dialog);
    ui_.text("Delete Question Text", dialog, {280.0f, 240.0f}, {520.0f, 60.0f}, "删除这个参赛者?",
             BODY_FONT_SIZE);
    auto toggleObj =
        ui_.panel("Delete Ghost Toggle", dialog, {60.0f, 150.0f}, {50.0f, 50.0f}, CONTROL_COLOUR);
    auto toggle = toggleObj->addComponent<engine::Toggle>();
    auto check = ui_.panel("Checkmark", toggleObj, {25.0f, 25.0f}, {34.0f, 34.0f}, CHECK_COLOUR);
    // The checkmark is the toggle's graphic, so it is what shows the on or off state; the square
    // behind it stays visible.
    toggle->graphic = check->getComponent<engine::Image>();
    // Starts ticked, so the racer's ghost goes too unless the player clears the box. It is set
    // without notifying because this is the starting state, not a choice by the player.
    toggle->setIsOnWithoutNotify(true);
    ui_.text("Delete Ghost Label", dialog, {310.0f, 150.0f}, {440.0f, 60.0f}, "也删除幽灵",
             SMALL_FONT_SIZE);
    // In the 560-wide dialog the two 240-wide buttons span 30 to 270 and 290 to 530, which leaves
    // 20 between them.
    ui_.button("Delete Confirm Button", dialog, {150.0f, 60.0f}, {240.0f, 80.0f}, "删除");
    ui_.button("Delete Cancel Button", dialog, {410.0f, 60.0f}, {240.0f, 80.0f}, "取消");

    // The controller lives on an object of its own, so it stays active while the dialog is hidden.
    auto ddc = scene_.createObject("Delete Dialog Controller", gc_->object().parent())
                   ->addComponent<DeleteDialogController>();
    ddc->gc = gc_;
    ddc->root = dialog;
    ddc->dialogRect = dialog->getComponent<engine::RectTransform>();
    ddc->canvas = canvas_;
    ddc->list1 = gc_->playerSelectButtonList;
    ddc->list2 = gc_->ghostSelectButtonList;
    ddc->deleteGhostToggle = toggle;
    gc_->deleteDialogController = ddc;
    // The link runs both ways: the controller knows the lists, and each list that exists knows the
    // controller.
    if (gc_->playerSelectButtonList)
        gc_->playerSelectButtonList->ddc = ddc;
    if (gc_->ghostSelectButtonList)
        gc_->ghostSelectButtonList->ddc = ddc;
    // Hidden once its parts are fetched and wired. The bindings below still reach the buttons,
    // because the search starts at the dialog itself.
    dialog->setActive(false);

    onClick(dialog, "Delete Confirm Button", [ddc] {
        if (ddc)
            ddc->deleteRacer();
    });
    onClick(dialog, "Delete Cancel Button", [ddc] {
        if (ddc)
            ddc->hide();
    });
}

void SetupScreenBuilder::buildWindows() {
    buildSettingsWindow();
    buildTipsWindow();
    buildTooltip();
    // Has to come last: it uses the settings window, the dropdown, the camera slider and the tips
    // manager without checking that they exist.
    bindControls();
}

void SetupScreenBuilder::buildSettingsWindow() {
    const auto settingsWindow =
        ui_.window("Settings Window", canvas_, SETTINGS_WINDOW_SIZE, "设置");
    const auto window = settingsWindow.body;
    // Rows of label and control under the title bar, the buttons along the bottom.
    constexpr float rowY[] = {735.0f, 640.0f, 545.0f, 460.0f, 375.0f, 290.0f, 215.0f};
    // Seven rows from the top down: 95 apart for the keys and the display, 85 for the next three,
    // 75 for the last. The lowest, a slider 70 high centred at 215, ends at 180, clear of the
    // bottom buttons, whose upper edge is at 70 + 55 = 125.
    ui_.text("Left Key Label", window, {250.0f, rowY[0]}, {300.0f, 80.0f}, "左腿", BODY_FONT_SIZE);
    ui_.text("Right Key Label", window, {250.0f, rowY[1]}, {300.0f, 80.0f}, "右腿", BODY_FONT_SIZE);
    // The settings manager already exists at this point; this method just fills in its references
    // to the new controls.
    auto& settings = *gc_->settingsManager;
    settings.SettingsWindow = settingsWindow.root;
    // The key buttons start with empty captions, because their text depends on the keys currently
    // bound.
    settings.controlsButtonLeft =
        ui_.button("Left Key Button", window, {650.0f, rowY[0]}, KEY_BUTTON, "")->gameObject();
    settings.controlsButtonRight =
        ui_.button("Right Key Button", window, {650.0f, rowY[1]}, KEY_BUTTON, "")->gameObject();

    ui_.text("Display Label", window, {250.0f, rowY[2]}, {300.0f, 80.0f}, "显示", BODY_FONT_SIZE);
    auto displayObj =
        ui_.panel("Display Dropdown", window, {650.0f, rowY[2]}, KEY_BUTTON, glm::vec4(1.0f));
    // The caption is centred in the part left of the arrow: 320 - 60 = 260 wide, centred at 130.
    // The arrow takes the remaining 60, centred at 290.
    auto label = ui_.text("Label", displayObj,
                          {(KEY_BUTTON.x - DROPDOWN_ARROW_WIDTH) * 0.5f, KEY_BUTTON.y * 0.5f},
                          {KEY_BUTTON.x - DROPDOWN_ARROW_WIDTH, KEY_BUTTON.y}, "", SMALL_FONT_SIZE);
    label->color = DARK_TEXT;
    // The arrow says the control opens a list.
    auto arrow = ui_.text("Arrow", displayObj,
                          {KEY_BUTTON.x - DROPDOWN_ARROW_WIDTH * 0.5f, KEY_BUTTON.y * 0.5f},
                          {DROPDOWN_ARROW_WIDTH, KEY_BUTTON.y}, "▼", SMALL_FONT_SIZE);
    arrow->color = DARK_TEXT;
    auto dropdown = displayObj->addComponent<engine::Dropdown>();
    styleControl(*dropdown);
    dropdown->captionText = label;
    // An option's position is the value the dropdown reports, so full screen is 0 and windowed is
    // 1. Reordering the names would swap their meaning.
    dropdown->setOptions({std::begin(DISPLAY_MODES), std::end(DISPLAY_MODES)});
    settings.displayDropdown = dropdown;

    ui_.text("Camera Label", window, {250.0f, rowY[3]}, {300.0f, 80.0f}, "镜头距离",
             BODY_FONT_SIZE);
    settings.cameraSlider = buildSlider("Camera Slider", window, {620.0f, rowY[3]});
    // The limits are set before bindControls adds the slider's listener, so setting them cannot
    // trigger a camera change.
    settings.cameraSlider->setMinValue(CAMERA_SLIDER_MIN);
    settings.cameraSlider->setMaxValue(CAMERA_SLIDER_MAX);

    ui_.text("Music Label", window, {250.0f, rowY[4]}, {300.0f, 80.0f}, "音乐", BODY_FONT_SIZE);
    auto musicToggle = ui_.button("Music Toggle", window, {650.0f, rowY[4]}, KEY_BUTTON,
                                  MusicManager::MUSIC_ON_TEXT);
    ui_.text("Music Volume Label", window, {250.0f, rowY[5]}, {300.0f, 80.0f}, "音乐音量",
             BODY_FONT_SIZE);
    auto musicSlider = buildSlider("Music Volume Slider", window, {620.0f, rowY[5]});
    ui_.text("Sound Volume Label", window, {250.0f, rowY[6]}, {300.0f, 80.0f}, "音效音量",
             BODY_FONT_SIZE);
    auto soundSlider = buildSlider("Sound Volume Slider", window, {620.0f, rowY[6]});
    // The three sound controls get their behaviour here; bindControls does not touch them.
    AudioSceneBuilder(scene_, gc_).bindSettings(musicToggle, musicSlider, soundSlider);

    ui_.button("Settings Save Button", window, {330.0f, 70.0f}, WIDE_BUTTON, "保存");
    ui_.button("Settings Close Button", window, {770.0f, 70.0f}, WIDE_BUTTON, "关闭");
}

// Makes a slider from separate panels and puts its value text to the right of it. The value range
// is not set here, so a caller that needs particular limits sets them on the returned slider, as
// the camera row does.
engine::Ref<engine::Slider> SetupScreenBuilder::buildSlider(const std::string& name,
                                                            engine::Ref<engine::GameObject> parent,
                                                            glm::vec2 centre) {
    // The whole row takes the pointer; the track, fill and handle show the value.
    auto sliderObj = ui_.panel(name, parent, centre, SLIDER_SIZE);
    auto hit = sliderObj->addComponent<engine::Image>();
    // Fully transparent: this image is there to receive the pointer, not to be seen.
    hit->color = glm::vec4(0.0f);
    auto track = ui_.panel(name + " Track", sliderObj, SLIDER_SIZE * 0.5f,
                           {SLIDER_SIZE.x, SLIDER_TRACK_HEIGHT}, UiStyle::TRACK);
    // Starts at the full size of the track; the slider gets its rectangle below and sizes it to
    // the value.
    auto fill = ui_.fullPanel(name + " Fill", track, UiStyle::ACCENT);
    auto fillRect = fill->getComponent<engine::RectTransform>();
    auto handle = ui_.panel(name + " Handle", sliderObj, {0.0f, SLIDER_SIZE.y * 0.5f},
                            SLIDER_HANDLE_SIZE, glm::vec4(1.0f));
    auto handleRect = handle->getComponent<engine::RectTransform>();
    // Both anchors sit on the row's left edge at mid-height, so the handle keeps its fixed size
    // and starts at the low end, from where the slider moves it.
    handleRect->setAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    handleRect->setAnchoredPosition({0.0f, 0.0f});
    auto slider = sliderObj->addComponent<engine::Slider>();
    styleControl(*slider);
    // The hover and pressed colours go to the handle, so the transparent hit area stays unseen.
    slider->targetGraphic = handle->getComponent<engine::Image>();
    slider->fillRect = fillRect;
    slider->handleRect = handleRect;
    // The text's centre lies 180 + 60 + 20 = 260 to the right of the slider's. For a slider
    // centred at 620 that is 880, so the text spans 820 to 940, starting 20 past the slider's end.
    // Its parent is the window, which keeps it out of the slider's own rectangle.
    auto value =
        ui_.text(name + " Value", parent,
                 centre + glm::vec2(SLIDER_SIZE.x * 0.5f + SLIDER_VALUE_WIDTH * 0.5f + 20.0f, 0.0f),
                 {SLIDER_VALUE_WIDTH, SLIDER_SIZE.y}, "", SMALL_FONT_SIZE);
    auto valueLabel = sliderObj->addComponent<SliderValueLabel>();
    valueLabel->slider = slider;
    valueLabel->text = value;
    return slider;
}

// Takes the common base class, so the dropdown and the sliders share one set of state colours.
void SetupScreenBuilder::styleControl(engine::Selectable& control) {
    control.colors.normalColor = UiStyle::CONTROL_NORMAL;
    control.colors.highlightedColor = UiStyle::CONTROL_HOVER;
    control.colors.pressedColor = UiStyle::CONTROL_PRESSED;
    control.colors.disabledColor = UiStyle::CONTROL_DISABLED;
}

void SetupScreenBuilder::buildTipsWindow() {
    const auto tipsWindow = ui_.window("Tips Window", canvas_, WINDOW_SIZE, "提示");
    const auto window = tipsWindow.body;
    // The manager is kept outside the window it controls, so it stays active while the window is
    // hidden.
    auto tips =
        scene_.createObject("Tips Manager", gc_->object().parent())->addComponent<TipsManager>();
    tips->gc = gc_;
    tips->TipsWindow = tipsWindow.root;
    tips->headerText = ui_.text("Tips Header Text", window, {550.0f, 560.0f}, {1000.0f, 90.0f},
                                FIRST_RACE_HEADER, BODY_FONT_SIZE);
    tips->bodyText0 = ui_.text("Tips Body Text 0", window, {550.0f, 430.0f}, {1000.0f, 140.0f},
                               FIRST_RACE_BODY0, BODY_FONT_SIZE);
    tips->bodyText1 = ui_.text("Tips Body Text 1", window, {550.0f, 320.0f}, {1000.0f, 80.0f},
                               FIRST_RACE_BODY1, BODY_FONT_SIZE);
    // The leg controls, named by the keys bound to them: the settings' second pair of key
    // controls.
    tips->controlsButtonL =
        ui_.button("Tips Left Key Button", window, {330.0f, 200.0f}, KEY_BUTTON, "")->gameObject();
    tips->controlsButtonR =
        ui_.button("Tips Right Key Button", window, {770.0f, 200.0f}, KEY_BUTTON, "")->gameObject();
    // Both managers now hold the same two buttons, so key names written through the settings
    // manager also appear in the tips. The settings manager must exist by this point.
    gc_->settingsManager->controlsButtonLeft2 = tips->controlsButtonL;
    gc_->settingsManager->controlsButtonRight2 = tips->controlsButtonR;
    ui_.button("Tips Close Button", window, {550.0f, 70.0f}, WIDE_BUTTON, "好的");
    // Stored for bindControls, which takes the tips manager from the global controller to bind the
    // close button.
    gc_->tipsManager = tips;
}

void SetupScreenBuilder::buildTooltip() {
    // The root stays active (the controller follows the pointer and runs its hide routine);
    // showing switches its box and text.
    auto root = ui_.panel("Tooltip", canvas_, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto rootRect = root->getComponent<engine::RectTransform>();
    // The root has no size of its own; it is a point that the box and the text are offset from.
    rootRect->setPivot({0.0f, 0.0f});
    auto box =
        ui_.panel("Tooltip Background", root, TOOLTIP_OFFSET, {200.0f, 60.0f}, TOOLTIP_COLOUR);
    auto boxRect = box->getComponent<engine::RectTransform>();
    // The pivot is the box's top left corner. With the offset of 18 and -18 it hangs to the right
    // of and below the pointer, and a longer text makes it grow away from the pointer, not over
    // it.
    boxRect->setPivot({0.0f, 1.0f});
    auto image = box->getComponent<engine::Image>();
    auto text = ui_.text("Tooltip Text", root, TOOLTIP_OFFSET, {200.0f, 60.0f},
                         std::string(TooltipController::EXAMPLE_TEXT), TOOLTIP_FONT_SIZE);
    // Shares the box's pivot and offset, so text and background keep the same corner when they are
    // resized.
    text->getComponent<engine::RectTransform>()->setPivot({0.0f, 1.0f});

    auto ttc = root->addComponent<TooltipController>();
    ttc->gc = gc_;
    ttc->backgroundImage = image;
    ttc->backgroundRect = boxRect;
    ttc->text = text;
    ttc->tooltipRect = rootRect;
    ttc->canvas = canvas_;
    ttc->padding = TOOLTIP_PADDING;
    ttc->screen = gc_->SetupScreen;
    gc_->tooltipController = ttc;
    // The lists get the controller so that their rows can show tooltips too; a list that does not
    // exist is left out.
    if (gc_->playerSelectButtonList)
        gc_->playerSelectButtonList->ttc = ttc;
    if (gc_->ghostSelectButtonList)
        gc_->ghostSelectButtonList->ttc = ttc;
}

void SetupScreenBuilder::bindControls() {
    // Local references for the callbacks to capture by value, so they do not depend on this
    // builder. Each callback tests its reference, since the object may be gone when the event
    // comes.
    auto settings = gc_->settingsManager;
    auto tips = gc_->tipsManager;
    auto ttc = gc_->tooltipController;

    onClick(gc_->StartScreen, "Settings Button", [settings] {
        if (settings)
            settings->show();
    });
    const auto window = settings->SettingsWindow;
    // The flag picks the leg whose key is to be read: false for the left, true for the right.
    onClick(window, "Left Key Button", [settings] {
        if (settings)
            settings->getControlsInput(false);
    });
    onClick(window, "Right Key Button", [settings] {
        if (settings)
            settings->getControlsInput(true);
    });
    onClick(window, "Settings Save Button", [settings] {
        if (!settings)
            return;
        // Saving is the difference between the two buttons: the close button below hides the
        // window without calling saveSettings.
        settings->saveSettings();
        settings->hide();
    });
    onClick(window, "Settings Close Button", [settings] {
        if (settings)
            settings->hide();
    });
    // The new index is not passed on: setDisplayMode takes no argument, and the manager already
    // holds the dropdown.
    settings->displayDropdown->onValueChanged.addListener([settings](int) {
        if (settings)
            settings->setDisplayMode();
    });
    // Runs at each change of the slider, so the camera is adjusted while the player drags and not
    // just on saving.
    settings->cameraSlider->onValueChanged.addListener([settings](float) {
        if (settings)
            settings->adjustCameraDistance();
    });

    onClick(tips->TipsWindow, "Tips Close Button", [tips] {
        if (tips)
            tips->hide();
    });

    // Hovering an event button tells its rank or what unlocks it; the new-racer button tells
    // the slots left.
    for (int e = 0; e < RACE_EVENT_COUNT; ++e) {
        // A button that is not found gives an empty reference here, and its event is skipped
        // without disturbing the others.
        auto events = pointerEventsOf(gc_->SetupScreen->findDescendant(EVENT_BUTTON_NAMES[e]));
        if (!events)
            continue;
        // The event number is captured by value, so each button keeps its own; a reference to the
        // loop variable would dangle once the loop ends.
        events->onPointerEnter.addListener([ttc, e](const engine::PointerEvent&) {
            if (ttc)
                ttc->showUnlockReq(e);
        });
        events->onPointerExit.addListener([ttc](const engine::PointerEvent&) {
            if (ttc)
                ttc->hide();
        });
    }
    if (auto events = pointerEventsOf(gc_->newRacerButton)) {
        events->onPointerEnter.addListener([ttc](const engine::PointerEvent&) {
            // Uses the same call as the events, so CHARACTER_SLOT must not equal any event number
            // from 0 to RACE_EVENT_COUNT - 1.
            if (ttc)
                ttc->showUnlockReq(UnlockManager::CHARACTER_SLOT);
        });
        events->onPointerExit.addListener([ttc](const engine::PointerEvent&) {
            if (ttc)
                ttc->hide();
        });
    }
}

}  // namespace game
