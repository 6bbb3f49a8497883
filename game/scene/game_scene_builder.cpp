#include "game/scene/game_scene_builder.h"

#include <tuple>

#include "game/scene/analysis_panel_builder.h"
#include "game/scene/audio_scene_builder.h"
#include "game/scene/creator_screen_builder.h"
#include "game/scene/crowd_builder.h"

#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_rig_builder.h"
#include "game/camera/environment_builder.h"
#include "game/camera/environment_controller.h"
#include "game/creator/clothing_manager.h"
#include "game/online/play_fab_manager.h"
#include "game/progression/unlock_manager.h"
#include "game/race/countdown_controller.h"
#include "game/race/finish_line_controller.h"
#include "game/race/race_manager.h"
#include "game/race/race_triggers.h"
#include "game/race/splits_controller.h"
#include "game/scene/leaderboard_screen_builder.h"
#include "game/scene/race_scene_builder.h"
#include "game/scene/setup_screen_builder.h"
#include "game/scene/stadium_builder.h"
#include "game/scene/track_layout.h"
#include "game/scene/ui_style.h"
#include "game/shell/credits_window_controller.h"
#include "game/shell/global_controller.h"
#include "game/shell/help_window_controller.h"
#include "game/shell/notification_blip_controller.h"
#include "game/shell/pref_keys.h"
#include "game/shell/task_manager.h"
#include "game/shell/welcome_manager.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/settings_manager.h"
#include "game/ui/setup_manager.h"
#include "game/ui/theme_name_label.h"

namespace game {

namespace {

// Tuning of the scene, each with the reason for its value.

/// Thumb-sized leg buttons in the bottom corners, big enough to find without looking.
constexpr glm::vec2 LEG_BUTTON{300.0f, 300.0f};

/// The back and close buttons of the screens and windows: a gamepad's B presses the one on top.
constexpr const char* BACK_BUTTON_NAMES[] = {
    "Analysis Close Button", "Back Button",       "Close Colors Button",     "Credits Close Button",
    "Delete Cancel Button",  "Help Close Button", "Leaderboard Back Button", "Results Back Button",
    "Settings Close Button", "Setup Back Button", "Tips Close Button",       "Unlock Close Button",
    "Welcome Close Button"};

/// Long enough that one tap of R or Escape is handled once, short enough to feel instant.
constexpr float COOLDOWN_KEY_PRESS = 0.5f;

/// The camera key cycles through these: close views while racing, broadcast views in a replay.
constexpr int LIVE_CAMERA_MODES[] = {CameraController::SIDE_RIGHT, CameraController::SIDE_LEFT,
                                     CameraController::THIRDPERSON, CameraController::FIRSTPERSON,
                                     CameraController::ISOMETRIC};
// SIDE_RIGHT and THIRDPERSON are in both lists; TV and TOPDOWN are for replays only, and
// SIDE_LEFT, FIRSTPERSON and ISOMETRIC for live racing only.
constexpr int REPLAY_CAMERA_MODES[] = {CameraController::TV, CameraController::SIDE_RIGHT,
                                       CameraController::TOPDOWN, CameraController::THIRDPERSON};

/// The celebration of a new best time: a burst of gold confetti over the finish line, rising
/// above a racer's head and drifting down over about two seconds, as wide as the eight lanes.
/// Mixed into the crowd's draws so its seats and cheers differ from the music's shuffle.
constexpr std::uint32_t CROWD_SALT = 0xc40dd5u;

/// The celebration of a new best time: a burst of gold confetti over the finish line, rising
/// above a racer's head and drifting down over about two seconds, as wide as the eight lanes.
constexpr glm::vec3 CELEBRATION_SIZE{10.0f, 0.5f, 2.0f};
// Against the gravity below, a flake without jitter climbs for 7 / 4 = 1.75 seconds and gains 7 *
// 7 / (2 * 4), about 6.1 units. Change the two together, or the arc changes shape.
constexpr glm::vec3 CELEBRATION_VELOCITY{0.0f, 7.0f, 0.0f};
// A spread as large as 2.5 beside a rise of 7 makes the flakes fan out instead of moving as one
// sheet.
constexpr glm::vec3 CELEBRATION_JITTER{2.5f, 2.5f, 2.5f};
constexpr glm::vec3 CELEBRATION_GRAVITY{0.0f, -4.0f, 0.0f};
constexpr glm::vec4 CELEBRATION_COLOUR{1.0f, 0.82f, 0.2f, 0.9f};
// A little longer than the 1.75 second climb, so a flake has just begun to sink when it
// disappears.
constexpr float CELEBRATION_LIFETIME = 2.2f;
// Together with the burst time this sets the number of flakes: 500 a second for 1 second gives
// 500. Check maxParticles in buildCelebration when raising either.
constexpr float CELEBRATION_RATE = 500.0f;
constexpr float CELEBRATION_BURST_SECONDS = 1.0f;
/// Flakes a hand's width across, short streaks: they read as confetti from the side cameras.
constexpr float CELEBRATION_FLAKE_WIDTH = 0.15f;
// At the starting speed of 7 a streak is about 7 * 0.03 = 0.21 units long, only slightly more than
// its width, so it looks like a flake and not a line.
constexpr float CELEBRATION_STREAK_SECONDS = 0.03f;

/// The setup screen's event buttons, by event id.
constexpr const char* EVENT_BUTTON_NAMES[RACE_EVENT_COUNT] = {
    "Event 60m Button", "Event 100m Button", "Event 200m Button", "Event 400m Button"};

/// Layout, in the canvas's 1920x1080 reference units.
constexpr glm::vec2 SCREEN_CENTRE{960.0f, 540.0f};
constexpr glm::vec2 WIDE_BUTTON{420.0f, 110.0f};
constexpr glm::vec2 SMALL_BUTTON{120.0f, 90.0f};
/// The setup screen's theme switch: previous, the theme's name, next, over the start button.
constexpr glm::vec2 THEME_ROW_CENTRE{1600.0f, 270.0f};
constexpr glm::vec2 THEME_ROW_SIZE{420.0f, 110.0f};
/// A window: its text and buttons under a title bar.
constexpr glm::vec2 WINDOW_SIZE{1100.0f, 720.0f};
constexpr int TITLE_FONT_SIZE = UiStyle::TITLE_SIZE;
constexpr int BODY_FONT_SIZE = UiStyle::BODY_SIZE;
/// Long enough for a first and last name, short enough for a results line.
constexpr int NAME_CHARACTER_LIMIT = 16;
/// The cover is black: fades read as a dip to black between screens.
constexpr glm::vec4 COVER_COLOUR{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 NOTIFICATION_COLOUR = UiStyle::PANEL;
constexpr glm::vec2 NOTIFICATION_SIZE{1160.0f, 80.0f};
/// The leg buttons are big targets with big letters.
constexpr int LEG_LABEL_FONT_SIZE = 120;

}  // namespace

GameSceneBuilder::GameSceneBuilder(engine::Scene& scene, glm::vec2 windowSize, bool crowd)
    : scene_(scene), windowSize_(windowSize), crowd_(crowd), ui_(scene) {}

// buildManagers comes first because the later steps write into gc_ and its managers. buildStadium
// must precede buildRaceScreens, which uses raceTriggers_ and stadium_, and buildCanvas must
// precede the screens, which hang under canvas_. bindControls comes last, since it can only bind
// buttons that already exist.
engine::Ref<GlobalController> GameSceneBuilder::build() {
    buildManagers();
    buildStadium();
    buildCanvas();
    buildStartScreen();
    buildSetupScreen();
    buildCharacterCreatorScreen();
    buildRaceScreens();
    buildOtherScreens();
    buildWindows();
    buildTransitionAndNotification();
    bindControls();
    return gc_;
}

void GameSceneBuilder::buildManagers() {
    managers_ = scene_.createObject("Managers");
    auto gcObject = scene_.createObject("Global Controller", managers_);
    gc_ = gcObject->addComponent<GlobalController>();
    gc_->cooldown_keyPress = COOLDOWN_KEY_PRESS;

    auto add = [this](const char* name) { return scene_.createObject(name, managers_); };
    gc_->taskManager = add("Task Manager")->addComponent<TaskManager>();
    gc_->raceManager = add("Race Manager")->addComponent<RaceManager>();
    gc_->countdownController = add("Countdown Controller")->addComponent<CountdownController>();
    gc_->cameraController = add("Camera Controller")->addComponent<CameraController>();
    gc_->environmentController =
        add("Environment Controller")->addComponent<EnvironmentController>();
    gc_->setupManager = add("Setup Manager")->addComponent<SetupManager>();
    gc_->settingsManager = add("Settings Manager")->addComponent<SettingsManager>();
    gc_->unlockManager = add("Unlock Manager")->addComponent<UnlockManager>();
    gc_->unlockManager->gc = gc_;
    gc_->setupManager->gc = gc_;
    gc_->settingsManager->gc = gc_;
    gc_->cameraController->gc = gc_;
    gc_->cameraController->cameraModes_live.assign(std::begin(LIVE_CAMERA_MODES),
                                                   std::end(LIVE_CAMERA_MODES));
    gc_->cameraController->cameraModes_replay.assign(std::begin(REPLAY_CAMERA_MODES),
                                                     std::end(REPLAY_CAMERA_MODES));
    gc_->playFabManager = add("PlayFab Manager")->addComponent<PlayFabManager>();
    gc_->clothingManager = add("Clothing Manager")->addComponent<ClothingManager>();
    gc_->clothingManager->buildCatalogue();
    gc_->welcomeManager = add("Welcome Manager")->addComponent<WelcomeManager>();
    gc_->notificationBlipController =
        add("Notification Blip Controller")->addComponent<NotificationBlipController>();
}

void GameSceneBuilder::buildStadium() {
    auto track = scene_.createObject("Track");
    for (int event = RACE_EVENT_60M; event <= RACE_EVENT_400M; ++event) {
        auto marker = scene_.createObject(std::string(eventName(event)) + " Start", track);
        marker->transform().setPosition(TrackLayout::startMarkerPosition(event));
    }
    stadium_ = StadiumBuilder(scene_).build(track);
    // Its own generator: the crowd takes no draws from the race's sequence.
    if (crowd_) {
        const engine::Random* sceneRandom = scene_.services().random;
        CrowdBuilder(scene_, std::make_shared<engine::Random>(
                                 sceneRandom ? sceneRandom->derived(CROWD_SALT) : engine::Random()))
            .build(stadium_);
    }
    raceTriggers_ = wireRaceTriggers(stadium_, gc_->raceManager);
    raceTriggers_.finishLine->yayParticles = buildCelebration();
    gc_->raceManager->gc = gc_;
    gc_->raceManager->cameraController = gc_->cameraController;
    gc_->raceManager->finishPlaceHolder = scene_.createObject("Finish Place Holder", track);
    const auto rig = CameraRigBuilder::build(scene_, *gc_->cameraController, gc_->raceManager);
    EnvironmentBuilder::build(scene_, *gc_->environmentController, stadium_.trackMaterial, rig.rig);
    gc_->raceManager->RacersBackEndParent = scene_.createObject("Racers (Back End)");
    gc_->raceManager->RacersFieldParent = scene_.createObject("Racers (Field)");
    AudioSceneBuilder(scene_, gc_).build(managers_, rig.camera);
}

// Only sets up the particles and returns them; the caller hands them to the finish line trigger.
// stadium_ must be filled before this runs.
engine::Ref<engine::ParticleSystem> GameSceneBuilder::buildCelebration() {
    auto burst = scene_.createObject("Celebration", stadium_.finishLine);
    auto particles = burst->addComponent<engine::ParticleSystem>();
    // One burst makes about 500 flakes, and as each outlives the 1 second burst they are all in
    // the air together at its end. A limit of 1200 holds even two overlapping bursts, 1000 flakes,
    // without dropping any.
    particles->maxParticles = 1200;
    particles->emissionRate = CELEBRATION_RATE;
    particles->lifetime = CELEBRATION_LIFETIME;
    particles->duration = CELEBRATION_BURST_SECONDS;
    particles->emitterSize = CELEBRATION_SIZE;
    particles->startVelocity = CELEBRATION_VELOCITY;
    particles->velocityJitter = CELEBRATION_JITTER;
    particles->gravity = CELEBRATION_GRAVITY;
    particles->color = CELEBRATION_COLOUR;
    particles->streakTime = CELEBRATION_STREAK_SECONDS;
    particles->streakWidth = CELEBRATION_FLAKE_WIDTH;
    return particles;
}

// Makes the canvas and the camera objects, which start inactive. The two preview camera objects
// must exist before buildCharacterCreatorScreen, because the CreatorScreenBuilder hangs its stages
// under them.
void GameSceneBuilder::buildCanvas() {
    canvas_ = ui_.canvas("Canvas", windowSize_);
    gc_->canvas = canvas_;
    gc_->canvas_camera = scene_.createObject("Canvas Camera");
    gc_->canvas_camera->setActive(false);
    gc_->overheadCamera = scene_.createObject("Overhead Camera");
    gc_->overheadCamera->setActive(false);
    gc_->previewCamera_setup = scene_.createObject("Preview Camera Setup");
    gc_->previewCamera_setup->setActive(false);
    gc_->previewCamera_creation = scene_.createObject("Preview Camera Creation");
    gc_->previewCamera_creation->setActive(false);
    // The empty screen lies under every other screen, so it is made first.
    gc_->EmptyScreen = screen("Empty Screen");
}

// Makes a panel over the whole canvas and leaves it switched off, so that no screen shows until
// something activates it. A screen made later lies over those made earlier.
engine::Ref<engine::GameObject> GameSceneBuilder::screen(const char* name) {
    auto s = ui_.fullPanel(name, canvas_);
    s->setActive(false);
    return s;
}

void GameSceneBuilder::buildStartScreen() {
    gc_->StartScreen = screen("Start Screen");
    ui_.text("Title Text", gc_->StartScreen, {960.0f, 820.0f}, {700.0f, 200.0f}, "<b>短跑</b>",
             TITLE_FONT_SIZE, UiStyle::PANEL);
    ui_.button("Start Game Button", gc_->StartScreen, {960.0f, 630.0f}, WIDE_BUTTON, "开始");
    ui_.button("Leaderboard Button", gc_->StartScreen, {960.0f, 490.0f}, WIDE_BUTTON, "排行榜");
    ui_.button("Settings Button", gc_->StartScreen, {960.0f, 350.0f}, WIDE_BUTTON, "设置");
    // Small buttons in the corners open the help and credits windows; the bottom row stays
    // above the notification line.
    constexpr glm::vec2 cornerButton{280.0f, 90.0f};
    ui_.button("Help Button", gc_->StartScreen, {1640.0f, 210.0f}, cornerButton, "帮助");
    ui_.button("Credits Button", gc_->StartScreen, {280.0f, 210.0f}, cornerButton, "制作");
    ui_.button("Quit Button", gc_->StartScreen, {960.0f, 210.0f}, WIDE_BUTTON, "退出");
}

void GameSceneBuilder::buildSetupScreen() {
    gc_->SetupScreen = screen("Setup Screen");
    auto s = gc_->SetupScreen;
    engine::Ref<engine::Button> events[RACE_EVENT_COUNT];
    for (int e = 0; e < RACE_EVENT_COUNT; ++e) {
        events[e] = ui_.button(EVENT_BUTTON_NAMES[e], s, {360.0f + 400.0f * e, 980.0f},
                               {360.0f, 100.0f}, std::string(eventName(e)));
    }
    gc_->unlockManager->eventSelect_60m = events[RACE_EVENT_60M];
    gc_->unlockManager->eventSelect_100m = events[RACE_EVENT_100M];
    gc_->unlockManager->eventSelect_200m = events[RACE_EVENT_200M];
    gc_->unlockManager->eventSelect_400m = events[RACE_EVENT_400M];

    // Left of the racer preview, which takes the screen's right quarter.
    auto playerGrid =
        ui_.panel("Player List", s, {360.0f, 560.0f}, {640.0f, 640.0f}, UiStyle::PANEL);
    auto ghostGrid =
        ui_.panel("Ghost List", s, {1015.0f, 560.0f}, {640.0f, 640.0f}, UiStyle::PANEL);
    auto newRacer =
        ui_.button("New Racer Button", playerGrid, {320.0f, 580.0f}, {600.0f, 90.0f}, "+ 新参赛者");
    gc_->newRacerButton = newRacer->gameObject();
    gc_->unlockManager->newRacer = newRacer;

    auto playerList = playerGrid->addComponent<SelectionListScript>();
    playerList->grid = playerGrid;
    playerList->gc = gc_;
    gc_->playerSelectButtonList = playerList;
    auto ghostList = ghostGrid->addComponent<SelectionListScript>();
    ghostList->grid = ghostGrid;
    ghostList->gc = gc_;
    gc_->ghostSelectButtonList = ghostList;

    // The pointer stands beside the chosen event's button.
    auto& setup = *gc_->setupManager;
    engine::Ref<engine::GameObject>* pointerPositions[RACE_EVENT_COUNT] = {
        &setup.pointerPos_60m, &setup.pointerPos_100m, &setup.pointerPos_200m,
        &setup.pointerPos_400m};
    for (int e = 0; e < RACE_EVENT_COUNT; ++e) {
        *pointerPositions[e] = ui_.panel(std::string(eventName(e)) + " Pointer Position", s,
                                         {360.0f + 400.0f * e, 910.0f}, {10.0f, 10.0f});
    }
    setup.pointer =
        // On a dark tab of its own: the sky behind it is mid-blue, too close to any text colour.
        ui_.text("Event Pointer", s, {760.0f, 910.0f}, {60.0f, 40.0f}, "▲", BODY_FONT_SIZE,
                 UiStyle::PANEL)
            ->gameObject();

    ui_.button("Bot Minus Button", s, {820.0f, 150.0f}, SMALL_BUTTON, "-");
    auto botCount = ui_.text("Bot Count Text", s, {960.0f, 150.0f}, {140.0f, 90.0f}, "0",
                             BODY_FONT_SIZE, UiStyle::PANEL);
    ui_.button("Bot Plus Button", s, {1100.0f, 150.0f}, SMALL_BUTTON, "+");
    ui_.button("Start Race Button", s, {1600.0f, 150.0f}, WIDE_BUTTON, "开始比赛");
    gc_->setupManager->botCountText = botCount;
    buildThemeSwitch(s);
    SetupScreenBuilder(scene_, ui_, gc_, canvas_).buildSetupScreen();
}

void GameSceneBuilder::buildThemeSwitch(const engine::Ref<engine::GameObject>& screen) {
    // Above the start button: the stadium behind the screen changes at once.
    auto row = ui_.panel("Theme Row", screen, THEME_ROW_CENTRE, THEME_ROW_SIZE, UiStyle::PANEL);
    const float y = THEME_ROW_SIZE.y * 0.5f;
    const float edge = SMALL_BUTTON.x * 0.5f + UiStyle::GAP * 0.5f;
    auto env = gc_->environmentController;
    ui_.button("Theme Previous Button", row, {edge, y}, SMALL_BUTTON, "<")
        ->onClick.addListener([env] {
            if (env)
                env->prevTheme();
        });
    ui_.button("Theme Next Button", row, {THEME_ROW_SIZE.x - edge, y}, SMALL_BUTTON, ">")
        ->onClick.addListener([env] {
            if (env)
                env->nextTheme();
        });
    auto label = row->addComponent<ThemeNameLabel>();
    label->environment = env;
    label->text = ui_.text("Theme Name Text", row, {THEME_ROW_SIZE.x * 0.5f, y},
                           {THEME_ROW_SIZE.x - 4.0f * edge, SMALL_BUTTON.y},
                           std::string(ThemeNameLabel::nameOf(env->currentTheme)), BODY_FONT_SIZE);
}

void GameSceneBuilder::buildCharacterCreatorScreen() {
    gc_->CharacterCreatorScreen = screen("Character Creator Screen");
    auto s = gc_->CharacterCreatorScreen;
    // The field is nearly white, which is why its text is given a dark colour below.
    auto nameInput = ui_.panel("Name Input", s, {1290.0f, 940.0f}, {700.0f, 100.0f},
                               glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
    auto typed = ui_.text("Text", nameInput, {350.0f, 50.0f}, {680.0f, 90.0f}, "", BODY_FONT_SIZE);
    typed->color = glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
    nameInput->addComponent<engine::InputField>()->characterLimit = NAME_CHARACTER_LIMIT;
    // The controller holds the field's object and not its InputField, so the create handler in
    // bindControls fetches the component from it.
    gc_->nameInputField = nameInput;
    ui_.button("Create Racer Button", s, {1600.0f, 150.0f}, WIDE_BUTTON, "创建");
    ui_.button("Back Button", s, {320.0f, 150.0f}, WIDE_BUTTON, "返回");
    CreatorScreenBuilder(scene_, ui_, gc_, s).build();
}

void GameSceneBuilder::buildRaceScreens() {
    gc_->RaceUI = screen("Race UI");
    ui_.text("Clock Text", gc_->RaceUI, {960.0f, 1000.0f}, {400.0f, 100.0f}, "0.00", 64,
             UiStyle::PANEL);
    ui_.text("Speed Text", gc_->RaceUI, {1750.0f, 1000.0f}, {300.0f, 100.0f}, "0 mph",
             BODY_FONT_SIZE, UiStyle::PANEL);
    // The split shows under the clock until the next race is set up.
    auto split = ui_.panel("Split Display", gc_->RaceUI, {960.0f, 900.0f}, {600.0f, 80.0f});
    raceTriggers_.splits->splitUI = split;
    raceTriggers_.splits->splitText = ui_.text("Split Text", split, {300.0f, 40.0f},
                                               {600.0f, 80.0f}, "", BODY_FONT_SIZE, UiStyle::PANEL);
    split->setActive(false);

    gc_->CountdownScreen = screen("Countdown Screen");
    // On the canvas itself: the message shows over the race screen a false start switches to.
    auto falseStart0 = ui_.text("False Start Text 0", canvas_, SCREEN_CENTRE, {1200.0f, 200.0f}, "",
                                TITLE_FONT_SIZE);
    auto falseStart1 =
        ui_.text("False Start Text 1", canvas_, SCREEN_CENTRE + glm::vec2(6.0f, -6.0f),
                 {1200.0f, 200.0f}, "", TITLE_FONT_SIZE);
    gc_->countdownController->falseStartText0 = falseStart0->gameObject();
    gc_->countdownController->falseStartText1 = falseStart1->gameObject();

    gc_->RaceScreen = screen("Race Screen");
    // Held, not clicked: each holds its leg while a pointer stays down on it.
    for (const auto& [name, leg, x] :
         {std::tuple{"L Button", "L", 200.0f}, std::tuple{"R Button", "R", 1720.0f}}) {
        auto button = ui_.button(name, gc_->RaceScreen, {x, 200.0f}, LEG_BUTTON, leg);
        button->gameObject()->addComponent<engine::HoldButton>(leg);
        if (auto label = button->gameObject()->findChild("Text"))
            label->getComponent<engine::Text>()->fontSize = LEG_LABEL_FONT_SIZE;
    }
    auto flash = ui_.fullPanel("Screen Flash", gc_->RaceScreen,
                               glm::vec4(1.0f, 217.0f / 255.0f, 0.0f, 0.0f));
    gc_->screenFlash = flash->getComponent<engine::Image>();

    gc_->FinishScreen = screen("Finish Screen");
    gc_->raceManager->resultsText = ui_.text("Results Text", gc_->FinishScreen, {960.0f, 620.0f},
                                             {1500.0f, 700.0f}, "", BODY_FONT_SIZE, UiStyle::PANEL);
    ui_.button("Restart Button", gc_->FinishScreen, {560.0f, 150.0f}, WIDE_BUTTON, "重新开始");
    ui_.button("Replay Button", gc_->FinishScreen, {1010.0f, 150.0f}, WIDE_BUTTON, "回放");
    ui_.button("Results Back Button", gc_->FinishScreen, {1460.0f, 150.0f}, WIDE_BUTTON, "返回");
    AnalysisPanelBuilder(ui_, gc_).build(gc_->FinishScreen);
    RaceSceneBuilder(scene_, ui_, gc_).build(stadium_);
}

void GameSceneBuilder::buildOtherScreens() {
    gc_->LeaderboardScreen = screen("Leaderboard Screen");
    LeaderboardScreenBuilder(scene_, ui_, gc_, canvas_).build(gc_->LeaderboardScreen);
}

void GameSceneBuilder::buildWindows() {
    const auto welcomeWindow = ui_.window("Welcome Window", canvas_, WINDOW_SIZE, "短跑");
    const auto welcome = welcomeWindow.body;
    // Names the keys bound to the legs; the settings write it again when they change.
    gc_->settingsManager->welcomeText =
        ui_.text("Welcome Text", welcome, {550.0f, 400.0f}, {1000.0f, 360.0f},
                 gc_->settingsManager->welcomeTextForKeys(), BODY_FONT_SIZE);
    ui_.button("Welcome Close Button", welcome, {550.0f, 100.0f}, WIDE_BUTTON, "好的");
    gc_->welcomeManager->window = welcomeWindow.root;

    const auto unlockWindow = ui_.window("Unlock Window", canvas_, WINDOW_SIZE, "解锁");
    const auto unlock = unlockWindow.body;
    gc_->unlockManager->UnlockWindow = unlockWindow.root;
    gc_->unlockManager->rankText =
        ui_.text("Rank Text", unlock, {550.0f, 520.0f}, {1000.0f, 100.0f}, "", BODY_FONT_SIZE);
    gc_->unlockManager->nextRankText =
        ui_.text("Next Rank Text", unlock, {550.0f, 400.0f}, {1000.0f, 100.0f}, "", BODY_FONT_SIZE);
    gc_->unlockManager->unlockText =
        ui_.text("Unlock Text", unlock, {550.0f, 260.0f}, {1000.0f, 160.0f}, "", BODY_FONT_SIZE);
    ui_.button("Unlock Close Button", unlock, {550.0f, 80.0f}, WIDE_BUTTON, "好的");
    SetupScreenBuilder(scene_, ui_, gc_, canvas_).buildWindows();
}

void GameSceneBuilder::buildTransitionAndNotification() {
    // Between the leg buttons, under the energy bar.
    auto blip = ui_.panel("Notification", canvas_, {960.0f, 60.0f}, NOTIFICATION_SIZE,
                          NOTIFICATION_COLOUR);
    // A notice over the bottom row of buttons must not take their clicks.
    blip->getComponent<engine::Image>()->raycastTarget = false;
    gc_->notificationBlipController->blip = blip;
    gc_->notificationBlipController->text =
        ui_.text("Notification Text", blip, NOTIFICATION_SIZE * 0.5f,
                 NOTIFICATION_SIZE - glm::vec2(20.0f, 0.0f), "", UiStyle::SMALL_SIZE);
    // A notice is read, never pressed: clicks go through it to the controls below.
    blip->getComponent<engine::Image>()->raycastTarget = false;
    gc_->notificationBlipController->text->raycastTarget = false;
    blip->setActive(false);

    // The help and credits windows lie over every screen, under the cover.
    // Names the keys bound to the legs; the settings write it again when they change.
    const std::string helpText = gc_->settingsManager->helpTextForKeys();
    constexpr const char* creditsText = "<b>短跑</b>\n设计与制作: 短跑团队";
    const auto window = [this](const char* name, const char* title, const std::string& text,
                               const char* closeName) {
        const auto w = ui_.window(name, canvas_, WINDOW_SIZE, title);
        ui_.text(std::string(name) + " Text", w.body, {550.0f, 380.0f}, {1000.0f, 440.0f}, text,
                 BODY_FONT_SIZE);
        ui_.button(closeName, w.body, {550.0f, 80.0f}, WIDE_BUTTON, "好的");
        return w.root;
    };
    auto help = scene_.createObject("Help Window Controller", managers_)
                    ->addComponent<HelpWindowController>();
    help->window = window("Help Window", "帮助", helpText, "Help Close Button");
    gc_->settingsManager->helpText =
        help->window->findDescendant("Help Window Text")->getComponent<engine::Text>();
    auto credits = scene_.createObject("Credits Window Controller", managers_)
                       ->addComponent<CreditsWindowController>();
    credits->window = window("Credits Window", "制作", creditsText, "Credits Close Button");

    // Made last, so it covers everything; at alpha 0 it lets pointer input through.
    gc_->TransitionScreen = ui_.fullPanel("Transition Screen", canvas_, COVER_COLOUR);
    gc_->TransitionScreen->addComponent<engine::CanvasGroup>();
}

void GameSceneBuilder::bindControls() {
    auto onClick = [this](const char* name, std::function<void()> fn) {
        auto target = canvas_->findDescendant(name);
        if (!target)
            return;
        if (auto button = target->getComponent<engine::Button>())
            button->onClick.addListener(std::move(fn));
    };
    auto gc = gc_;
    onClick("Welcome Close Button", [gc] {
        if (!gc)
            return;
        gc->welcomeManager->hide();
        gc->goStartScreen();
    });
    onClick("Start Game Button", [gc] {
        if (!gc)
            return;
        // Until a first racer exists there is nobody to set up a race with.
        if (gc->services().prefs->getInt(PrefKeys::HAS_INITIAL_SETUP) == 1) {
            gc->goSetupScreen();
        } else {
            gc->goCharacterCreatorScreen();
        }
    });
    onClick("Unlock Close Button", [gc] {
        if (gc)
            gc->unlockManager->hide();
    });
    for (int e = 0; e < RACE_EVENT_COUNT; ++e) {
        onClick(EVENT_BUTTON_NAMES[e], [gc, e] {
            if (gc)
                gc->setupManager->setSelectedRaceEvent(e);
        });
    }
    onClick("Bot Plus Button", [gc] {
        if (gc)
            gc->setupManager->incrementBotCount(1);
    });
    onClick("Bot Minus Button", [gc] {
        if (gc)
            gc->setupManager->incrementBotCount(-1);
    });
    onClick("Create Racer Button", [gc] {
        if (!gc)
            return;
        // A name of nothing but signs would make a racer nobody can tell apart: ask again.
        engine::Ref<engine::InputField> typed;
        if (gc->nameInputField)
            typed = gc->nameInputField->getComponent<engine::InputField>();
        if (!typed || GlobalController::legalizeEnteredName(typed->text()).empty()) {
            gc->startRoutine(gc->showNotificationBlip(GlobalController::NAME_NEEDED_MESSAGE, 4.0f));
            return;
        }
        // Queued first, so the new racer is stored and selected before the player is loaded.
        gc->taskManager->addTask(TaskManager::CREATE_RACER);
        gc->goScreenAfterCharacterCreation();
    });
    onClick("Back Button", [gc] {
        if (gc)
            gc->goSetupScreen();
    });
    onClick("Quit Button", [gc] {
        if (gc)
            gc->quitGame();
    });
    onClick("Leaderboard Button", [gc] {
        if (gc)
            gc->goLeaderboardScreen();
    });
    onClick("Restart Button", [gc] {
        if (gc)
            gc->restartRace();
    });
    onClick("Replay Button", [gc] {
        if (gc)
            gc->startRaceAsReplay();
    });
    onClick("Results Back Button", [gc] {
        if (gc)
            gc->goSetupScreen();
    });
    struct WindowControls {
        const char* open;
        const char* close;
        const char* controllerName;
    };
    for (const WindowControls& w :
         {WindowControls{"Help Button", "Help Close Button", "Help Window Controller"},
          WindowControls{"Credits Button", "Credits Close Button", "Credits Window Controller"}}) {
        engine::Ref<WindowController> controller;
        if (auto obj = managers_->findChild(w.controllerName))
            controller = obj->getComponent<WindowController>();
        onClick(w.open, [controller] {
            if (controller)
                controller->show();
        });
        onClick(w.close, [controller] {
            if (controller)
                controller->hide();
        });
    }
    // A gamepad's B presses whichever of these a person sees on top.
    for (const char* name : BACK_BUTTON_NAMES) {
        if (auto target = canvas_->findDescendant(name))
            if (auto button = target->getComponent<engine::Button>())
                button->isBack = true;
    }
    // The flash panel starts transparent, so it was made without an image; the flash needs
    // one, and it must let the leg buttons under it take the pointer.
    if (auto flash = canvas_->findDescendant("Screen Flash"); flash && !gc_->screenFlash) {
        gc_->screenFlash = flash->addComponent<engine::Image>();
        gc_->screenFlash->color = glm::vec4(1.0f, 217.0f / 255.0f, 0.0f, 0.0f);
    }
    if (gc_->screenFlash)
        gc_->screenFlash->raycastTarget = false;
}

}  // namespace game
