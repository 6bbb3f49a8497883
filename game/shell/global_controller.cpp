#include "game/shell/global_controller.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/setting_reader.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/camera/camera_controller.h"
#include "game/camera/environment_controller.h"
#include "game/creator/clothing_manager.h"
#include "game/online/leaderboard_manager.h"
#include "game/online/play_fab_manager.h"
#include "game/progression/unlock_manager.h"
#include "game/race/countdown_controller.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/scene/creator_screen_builder.h"
#include "game/scene/racer_factory.h"
#include "game/shell/notification_blip_controller.h"
#include "game/shell/pref_keys.h"
#include "game/shell/task_manager.h"
#include "game/shell/welcome_manager.h"
#include "game/ui/selection_button_script.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/settings_manager.h"
#include "game/ui/setup_manager.h"

namespace game {

namespace {

/// The largest float: a stored user best of this value means no time yet.
constexpr float NO_TIME_YET = std::numeric_limits<float>::max();
constexpr float FIRST_RUN_AUDIO_VOLUME = 0.04f;
constexpr float FIRST_RUN_CAMERA_DISTANCE = 0.5f;
constexpr int KEY_LEFT_ARROW = 276;
constexpr int KEY_RIGHT_ARROW = 275;
constexpr const char* FIRST_RUN_DISPLAY_MODE = "Full screen";
constexpr int FIRST_RUN_CHARACTER_SLOTS = 1;
/// More free slots than the ranks can ever give: a larger stored count is damage.
constexpr int MAX_CHARACTER_SLOTS = 1000;
/// The cover's alpha moves by this much a frame: ten frames to cover or uncover.
constexpr float FADE_STEP = 0.1f;
constexpr const char* BUTTON_TAG = "Button";
/// Name of the running faded transition's routine.
constexpr const char* FADE_ROUTINE = "screenTransition";
/// Colour of the start flash (its alpha is animated).
constexpr float FLASH_GREEN = 217.0f / 255.0f;
constexpr float FLASH_PEAK_ALPHA = 0.2f;
/// Alpha per second of real time while the flash rises and while it falls.
constexpr float FLASH_RISE_RATE = 3.0f;
constexpr float FLASH_FALL_RATE = -0.35f;
/// The four events in the order the first-run defaults write them.
constexpr int FIRST_RUN_EVENT_ORDER[] = {RACE_EVENT_100M, RACE_EVENT_200M, RACE_EVENT_400M,
                                         RACE_EVENT_60M};

void setActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj)
        obj->setActive(on);
}

}  // namespace

GlobalController::GlobalController() = default;
GlobalController::~GlobalController() = default;

engine::PreferenceStore& GlobalController::prefs() const {
    return *services().prefs;
}
engine::Log& GlobalController::log() const {
    return *services().log;
}

void GlobalController::awake() {
    racerFactory_ = std::make_unique<RacerFactory>(scene());
    racerStore_ = std::make_unique<RacerStore>(scene(), prefs(), log(), *racerFactory_);
}

void GlobalController::start() {
    racerFactory_->setPlayFabManager(playFabManager);
    racerFactory_->setClothingManager(clothingManager);
    racerPrefab = racerFactory_->racerTemplate();
    CreatorScreenBuilder::makePreviewRacers(*this);

    // 1. The scene starts covered.
    setActive(TransitionScreen, true);
    if (TransitionScreen) {
        if (auto group = TransitionScreen->getComponent<engine::CanvasGroup>())
            group->setAlpha(1.0f);
    }
    // 2-3. The camera waits at the 100m start; the start screen has not been visited.
    if (cameraController) {
        cameraController->setCameraFocus("100m Start", CameraController::STATIONARY_SLOW);
    }
    startScreenAccessed = false;

    // 4. Only a store that holds exactly 1 has seen its first racer.
    hasFirstRace = hasFirstRace_400m = hasFirstLeaderboard = false;
    if (prefs().getInt(PrefKeys::HAS_INITIAL_SETUP) == 1) {
        log().info("走不是第一次");
        hasInitialSetup = true;
        hasFirstRace = prefs().getInt(PrefKeys::HAS_FIRST_RACE) == 1;
        hasFirstRace_400m = prefs().getInt(PrefKeys::HAS_FIRST_RACE_400M) == 1;
        hasFirstLeaderboard = prefs().getInt(PrefKeys::HAS_FIRST_LEADERBOARD) == 1;
    } else {
        hasInitialSetup = false;
        runFirstTimeOperations();
        log().info("走第一次");
    }

    // 5. Sign in: a message only on failure.
    startRoutine("handleLogin", handleLogin(false, true));

    // 6. The stored settings.
    // A value out of its range (a damaged store) is used as its default, logged once and left
    // stored until the user changes the setting.
    engine::SettingReader settings(prefs(), &log());
    audioVolume = settings.getFloat(PrefKeys::AUDIO_VOLUME, 0.0f, 1.0f, FIRST_RUN_AUDIO_VOLUME);
    downloadedGhosts =
        settings.getInt(PrefKeys::DOWNLOADED_GHOSTS, 0, std::numeric_limits<int>::max(), 0);
    const int charSlots = settings.getInt(PrefKeys::CHARACTER_SLOTS, 0, MAX_CHARACTER_SLOTS,
                                          FIRST_RUN_CHARACTER_SLOTS);
    const std::string displayMode = prefs().getString(PrefKeys::DISPLAY_MODE);
    const float cameraDistance = settings.getFloat(
        PrefKeys::CAMERA_DISTANCE, CameraController::MIN_CAMERA_DISTANCE,
        CameraController::MAX_CAMERA_DISTANCE, FIRST_RUN_CAMERA_DISTANCE);
    const int cameraGameplayMode =
        settings.getInt(PrefKeys::CAMERA_GAMEPLAY_MODE, 0, CameraController::MODE_COUNT - 1,
                        CameraController::SIDE_RIGHT);
    const int cameraReplayMode = settings.getInt(
        PrefKeys::CAMERA_REPLAY_MODE, 0, CameraController::MODE_COUNT - 1, CameraController::TV);
    const int controlsLeft = prefs().getInt(PrefKeys::CONTROLS_LEFT);
    const int controlsRight = prefs().getInt(PrefKeys::CONTROLS_RIGHT);

    // 7-12. The managers, in this order.
    if (cameraController)
        cameraController->init(cameraDistance, cameraGameplayMode, cameraReplayMode);
    if (raceManager)
        raceManager->init();
    if (environmentController) {
        const int theme = prefs().getInt(PrefKeys::THEME);
        environmentController->currentTheme = theme;
        environmentController->setTheme(theme);
    }
    if (setupManager)
        setupManager->init(false);
    if (settingsManager)
        settingsManager->init(controlsLeft, controlsRight, cameraDistance, displayMode);
    if (unlockManager)
        unlockManager->init(charSlots);
    initAudio();

    // 13-17. The racer lists, then the two selection lists with their stored IDs.
    racers_backEnd.clear();
    racers_backEnd_replay.clear();
    racers.clear();
    if (playerSelectButtonList) {
        playerSelectButtonList->init(RACE_EVENT_100M, PLAYABLE_RACER_MEMORY, 1, 0, true, true);
    }
    playableRacerIDs = RacerIdList(prefs(), PLAYABLE_RACER_MEMORY).read();
    if (ghostSelectButtonList) {
        ghostSelectButtonList->init(RACE_EVENT_100M, SAVED_RACER_MEMORY, 7, 0, false, false);
    }
    savedRacerIDs = RacerIdList(prefs(), SAVED_RACER_MEMORY).read();

    // 18-21. Uncover onto the empty screen and greet the player.
    log().info("打开欢迎界面 第一次吗");
    goEmptyScreen();
    if (welcomeManager)
        welcomeManager->show();
    if (CharacterCreatorScreen)
        setActive(CharacterCreatorScreen->findChild("Back Button"), false);
}

void GlobalController::runFirstTimeOperations() {
    // "hasInitialSetup" is not written here: only creating the first racer writes it, so every
    // start before that resets best times, records, scores and settings.
    for (int event : FIRST_RUN_EVENT_ORDER)
        saveUserPB(event, NO_TIME_YET);
    for (int event : FIRST_RUN_EVENT_ORDER)
        setUserRecord(event, NO_TIME_YET, "None");
    prefs().setInt(PrefKeys::TOTAL_SCORE, 0);
    prefs().setInt(PrefKeys::TOTAL_SCORE_BEST_RACER, 0);
    prefs().setFloat(PrefKeys::AUDIO_VOLUME, FIRST_RUN_AUDIO_VOLUME);
    prefs().setInt(PrefKeys::CAMERA_GAMEPLAY_MODE, CameraController::SIDE_RIGHT);
    prefs().setInt(PrefKeys::CAMERA_REPLAY_MODE, CameraController::TV);
    prefs().setFloat(PrefKeys::CAMERA_DISTANCE, FIRST_RUN_CAMERA_DISTANCE);
    prefs().setInt(PrefKeys::CONTROLS_LEFT, KEY_LEFT_ARROW);
    prefs().setInt(PrefKeys::CONTROLS_RIGHT, KEY_RIGHT_ARROW);
    prefs().setString(PrefKeys::DISPLAY_MODE, FIRST_RUN_DISPLAY_MODE);
    prefs().setInt(PrefKeys::CHARACTER_SLOTS, FIRST_RUN_CHARACTER_SLOTS);
    prefs().setInt(PrefKeys::DOWNLOADED_GHOSTS, 0);
    prefs().setInt(PrefKeys::THEME, EnvironmentController::SUNNY);
}

void GlobalController::update() {
    if (CountdownScreenActive && countdownController) {
        // Only from "on your marks": a race quit in its set phase stays quit during the fade.
        if (countdownController->state == CountdownController::SET && raceManager &&
            raceManager->raceStatus == RaceManager::STATUS_MARKS) {
            raceManager->raceStatus = RaceManager::STATUS_SET;
        }
        if (countdownController->finished)
            goRaceScreen();
    }
    handleRaceKeys();
    keyPressAgo += time().deltaTime();
}

void GlobalController::handleRaceKeys() {
    const engine::Input* input = services().input;
    if (!input)
        return;
    // Checked again before Escape: the cooldown and the restart's fade hold from the first
    // handled key on, so R and Escape in one frame restart the race rather than start it and
    // quit it in the same breath.
    auto keysLive = [this] {
        return RaceUIActive && allowInput && keyPressAgo >= cooldown_keyPress;
    };
    if (keysLive() && input->getKeyDown(engine::key::R)) {
        restartRace();
        keyPressAgo = 0.0f;
    }
    if (keysLive() && input->getKeyDown(engine::key::ESCAPE)) {
        quitRace();
        keyPressAgo = 0.0f;
    }
}

// --- screens ------------------------------------------------------------------------------

void GlobalController::goStartScreen() {
    fadeToScreen("Start Screen");
    if (countdownController && countdownController->isRunning) {
        countdownController->cancelCountdown();
    }
    stopRoutine(SETUP_ROUTINE);
    if (raceManager)
        raceManager->raceStatus = RaceManager::STATUS_INACTIVE;
}

void GlobalController::goSetupScreen() {
    fadeToScreen("Setup Screen");
    // A race still waiting for its set-up must not be laid out behind the setup screen.
    stopRoutine(SETUP_ROUTINE);
    if (raceManager)
        raceManager->raceStatus = RaceManager::STATUS_INACTIVE;
}

void GlobalController::goEmptyScreen() {
    fadeToScreen("Empty Screen");
    stopRoutine(SETUP_ROUTINE);
    if (raceManager)
        raceManager->raceStatus = RaceManager::STATUS_INACTIVE;
}

void GlobalController::goCharacterCreatorScreen() {
    if (previewRacer_creation) {
        if (auto att = previewRacer_creation->getComponent<PlayerAttributes>()) {
            att->setBodyProportions(PlayerAttributes::DEFAULT);
            att->setClothing(PlayerAttributes::DEFAULT);
        }
    }
    fadeToScreen("Character Creator Screen");
}

void GlobalController::fadeToScreen(const char* nextScreen) {
    // Two fades at once would pull the cover's alpha in opposite directions and never end
    // (a click on the welcome window while the start-up fade runs did exactly that), so the
    // newer fade takes over from the alpha the cover has. The buttons the old one disabled
    // are still tagged and active, so the new one gives them back.
    stopRoutine(FADE_ROUTINE);
    startRoutine(FADE_ROUTINE, screenTransition(nextScreen, false));
}

engine::Routine GlobalController::screenTransition(std::string nextScreen, bool immediate) {
    allowInput = false;
    setActive(TransitionScreen, true);
    const auto coveredButtons = deactivateAllButtons();
    engine::Ref<engine::CanvasGroup> cover;
    if (TransitionScreen)
        cover = TransitionScreen->getComponent<engine::CanvasGroup>();

    if (!immediate) {
        while (cover && cover->alpha() < 1.0f) {
            cover->setAlpha(std::clamp(cover->alpha() + FADE_STEP, 0.0f, 1.0f));
            co_await engine::nextFrame();
        }
        doTasks();
    }

    switchOffAllScreens();
    switchOnScreen(nextScreen);
    const auto newButtons = deactivateAllButtons();

    if (!immediate) {
        while (cover && cover->alpha() > 0.0f) {
            cover->setAlpha(std::clamp(cover->alpha() - FADE_STEP, 0.0f, 1.0f));
            co_await engine::nextFrame();
        }
        setActive(TransitionScreen, false);
    }
    allowInput = true;
    activateButtons(coveredButtons);
    activateButtons(newButtons);
}

void GlobalController::switchOffAllScreens() {
    setActive(canvas_camera, false);
    setActive(RaceUI, false);
    RaceUIActive = false;
    setActive(StartScreen, false);
    StartScreenActive = false;
    setActive(SetupScreen, false);
    SetupScreenActive = false;
    setActive(LeaderboardScreen, false);
    LeaderboardScreenActive = false;
    setActive(CharacterCreatorScreen, false);
    CharacterCreatorScreenActive = false;
    setActive(CountdownScreen, false);
    CountdownScreenActive = false;
    if (countdownController)
        countdownController->hideFalseStartText();
    setActive(RaceScreen, false);
    RaceScreenActive = false;
    setActive(FinishScreen, false);
    FinishScreenActive = false;
    setActive(overheadCamera, false);
    setActive(previewCamera_creation, false);
    setActive(previewCamera_setup, false);
    // The empty screen stays on once shown: it lies under every other screen.
}

void GlobalController::switchOnScreen(const std::string& name) {
    currentScreen_ = name;
    if (name == "Start Screen") {
        setActive(StartScreen, true);
        StartScreenActive = true;
        if (setupManager)
            setupManager->setSelectedRaceEvent(RACE_EVENT_100M, false);
    } else if (name == "Setup Screen") {
        setActive(SetupScreen, true);
        setActive(previewCamera_setup, true);
        SetupScreenActive = true;
        if (playerSelectButtonList && playerSelectButtonList->numSelected <= 0) {
            log().info("2");
            if (auto first = playerSelectButtonList->getFirst()) {
                if (auto button = first->getComponent<SelectionButtonScript>())
                    button->toggle();
            }
        }
    } else if (name == "Leaderboard Screen") {
        setActive(LeaderboardScreen, true);
        LeaderboardScreenActive = true;
        if (leaderboardManager) {
            leaderboardManager->setLeaderboardMode(LeaderboardManager::GLOBAL);
            leaderboardManager->setEmpty();
        }
    } else if (name == "Character Creator Screen") {
        // Once a racer exists the creator is a side trip from the setup screen: without the
        // way back, leaving it would cost a character slot.
        if (CharacterCreatorScreen && playerSelectButtonList) {
            setActive(CharacterCreatorScreen->findChild("Back Button"),
                      static_cast<bool>(playerSelectButtonList->getFirst()));
        }
        setActive(CharacterCreatorScreen, true);
        setActive(canvas_camera, true);
        setActive(previewCamera_creation, true);
        CharacterCreatorScreenActive = true;
    } else if (name == "Countdown Screen") {
        setActive(CountdownScreen, true);
        setActive(RaceUI, true);
        setActive(overheadCamera, true);
        CountdownScreenActive = true;
        RaceUIActive = true;
    } else if (name == "Race Screen") {
        setActive(RaceScreen, true);
        setActive(RaceUI, true);
        setActive(overheadCamera, true);
        RaceScreenActive = true;
        RaceUIActive = true;
    } else if (name == "Finish Screen") {
        setActive(FinishScreen, true);
        FinishScreenActive = true;
    } else if (name == "Empty Screen") {
        setActive(EmptyScreen, true);
        EmptyScreenActive = true;
    }
}

std::vector<engine::Ref<engine::GameObject>> GlobalController::deactivateAllButtons() {
    auto objs = scene().findAllWithTag(BUTTON_TAG);
    for (const auto& obj : objs) {
        auto button = obj->getComponent<engine::Button>();
        if (!button || !button->interactable)
            continue;
        button->interactable = false;
        heldByTransition_.push_back(button);
    }
    return objs;
}

void GlobalController::activateButtons(const std::vector<engine::Ref<engine::GameObject>>& objs) {
    for (const auto& obj : objs) {
        if (!obj)
            continue;
        auto button = obj->getComponent<engine::Button>();
        if (!button)
            continue;
        // Only what a transition took is given back: a button another part disabled on
        // purpose stays disabled.
        const auto held = std::find(heldByTransition_.begin(), heldByTransition_.end(), button);
        if (held == heldByTransition_.end())
            continue;
        button->interactable = true;
        heldByTransition_.erase(held);
    }
    std::erase_if(heldByTransition_, [](const engine::Ref<engine::Button>& b) { return !b; });
    keepLockedButtonsDisabled();
}

void GlobalController::keepLockedButtonsDisabled() {
    if (!unlockManager)
        return;
    const UnlockManager& um = *unlockManager;
    const auto lock = [](const engine::Ref<engine::Button>& button, bool locked) {
        if (button && locked)
            button->interactable = false;
    };
    lock(um.eventSelect_200m, !um.unlocked_200m);
    lock(um.eventSelect_400m, !um.unlocked_400m);
    lock(um.eventSelect_60m, !um.unlocked_60m);
    lock(um.newRacer, um.characterSlots <= 0);
}

engine::Routine GlobalController::flash() {
    if (!screenFlash)
        co_return;
    const engine::Ref<engine::Image> image = screenFlash;
    image->color = glm::vec4(1.0f, FLASH_GREEN, 0.0f, 0.0f);
    // Real frame time (game time over the time scale): a replay at 4x flashes as a live race.
    while (image && image->color.a < FLASH_PEAK_ALPHA) {
        image->color.a += FLASH_RISE_RATE * time().unscaledDeltaTime();
        co_await engine::nextFrame();
    }
    while (image && image->color.a > 0.0f) {
        image->color.a += FLASH_FALL_RATE * time().unscaledDeltaTime();
        co_await engine::nextFrame();
    }
    if (image)
        image->color.a = 0.0f;
}

engine::Routine GlobalController::showNotificationBlip(std::string message, float time) {
    if (!notificationBlipController)
        co_return;
    notificationBlipController->setText(message);
    notificationBlipController->show();
    co_await engine::seconds(time);
    if (notificationBlipController)
        notificationBlipController->hide();
}

// --- task queue -------------------------------------------------------------------------------

void GlobalController::doTasks() {
    if (!taskManager)
        return;
    // The length is read again before every step: a task may queue another one.
    for (std::size_t i = 0; i < taskManager->tasks.size(); ++i) {
        const int taskID = taskManager->tasks[i];
        try {
            runTask(taskID);
        } catch (const std::exception& e) {
            // A failed task is dropped with the queue, or the race set-up would wait for ever.
            log().error("task {} failed: {}", taskID, e.what());
        }
    }
    taskManager->tasks.clear();
}

void GlobalController::runTask(int taskID) {
    switch (taskID) {
        case TaskManager::LOAD_SELECTED_RACERS:
            loadSelectedRacers();
            break;
        case TaskManager::LOAD_SELECTED_PLAYER:
            loadSelectedPlayer();
            break;
        case TaskManager::CREATE_RACER:
            createRacer();
            if (!hasInitialSetup && CharacterCreatorScreen) {
                setActive(CharacterCreatorScreen->findChild("Back Button"), true);
            }
            break;
        case TaskManager::CLEAR_RACERS_FROM_SCENE:
            clearRacersFromScene();
            break;
        case TaskManager::SAVE_PLAYER:
            savePlayer(lbUpdate);
            break;
        case TaskManager::SETUP_REPLAY:
            setupReplay();
            break;
        case TaskManager::SAVE_USER_PB:
            if (raceManager)
                saveUserPB(raceManager->raceEvent, raceManager->userPB_time);
            break;
        case TaskManager::SET_USER_RECORD:
            if (raceManager && raceManager->player) {
                const auto att = raceManager->player->getComponent<PlayerAttributes>();
                setUserRecord(raceManager->raceEvent, raceManager->userPB_time,
                              att ? att->racerName : std::string());
            }
            break;
        case TaskManager::SAVE_DEFAULT_CAMERA_MODES:
            if (cameraController) {
                prefs().setInt(PrefKeys::CAMERA_GAMEPLAY_MODE,
                               cameraController->cameraGameplayMode);
                prefs().setInt(PrefKeys::CAMERA_REPLAY_MODE, cameraController->cameraReplayMode);
            }
            break;
        default:
            // DISABLE_ANIMATION_STARTSCREEN (11) and ids without work do nothing.
            break;
    }
}

// --- racers of the next race ---------------------------------------------------------------

engine::Ref<engine::GameObject> GlobalController::loadBackEndRacer(const std::string& id,
                                                                   const char* asTag) {
    auto racer = racerStore_->loadRacer(id, selectedRaceEvent, asTag, false, false);
    if (!racer)
        return {};  // logged by the store; the race runs without it
    if (raceManager)
        racer->setParent(raceManager->RacersBackEndParent, false);
    racers_backEnd.push_back(racer);
    return racer;
}

void GlobalController::loadSelectedPlayer() {
    if (!playerSelectButtonList)
        return;
    std::string id;
    for (const auto& button : playerSelectButtonList->buttons()) {
        if (button->selected) {
            id = button->id;
            break;
        }
    }
    if (id.empty()) {
        log().info("1");
        const auto first = playerSelectButtonList->getFirst();
        const auto script = first ? first->getComponent<SelectionButtonScript>()
                                  : engine::Ref<SelectionButtonScript>();
        if (!script)
            return;
        id = script->id;
    }
    auto racer = loadBackEndRacer(id, "Player (Back End)");
    if (!racer)
        return;
    // The coming race records into fresh arrays.
    racer->getComponent<PlayerAttributes>()->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
    racer->setActive(false);
}

void GlobalController::loadSelectedRacers() {
    if (!ghostSelectButtonList)
        return;
    for (const auto& button : ghostSelectButtonList->buttons()) {
        // A ghost keeps its loaded recording; the race set-up deactivates it.
        if (button->selected)
            loadBackEndRacer(button->id, "Ghost (Back End)");
    }
}

void GlobalController::clearRacersFromScene() {
    clearListAndObjects(racers);
    clearListAndObjects(racers_backEnd);
    clearListAndObjects(racers_backEnd_replay);
}

void GlobalController::clearListAndObjects(std::vector<engine::Ref<engine::GameObject>>& list) {
    list.clear();
    engine::Ref<engine::GameObject> parent;
    // The replay's back-end racers live under the back-end parent too, so clearing the
    // back-end list destroys them as well; the replay list itself destroys nothing.
    if (raceManager && &list == &racers_backEnd)
        parent = raceManager->RacersBackEndParent;
    if (raceManager && &list == &racers)
        parent = raceManager->RacersFieldParent;
    if (!parent)
        return;
    for (const auto& child : parent->children())
        scene().destroy(child);
}

// --- online -----------------------------------------------------------------------------------

// --- stored racers and records ----------------------------------------------------------------

void GlobalController::saveUserPB(int raceEvent, float time) {
    racerStore_->saveUserPB(raceEvent, time);
}
float GlobalController::getUserPB(int raceEvent) const {
    return racerStore_->getUserPB(raceEvent);
}
void GlobalController::setUserRecord(int raceEvent, float time, const std::string& racerName) {
    racerStore_->setUserRecord(raceEvent, time, racerName);
}
float GlobalController::getUserRecordTime(int raceEvent) const {
    return racerStore_->getUserRecordTime(raceEvent);
}
std::string GlobalController::getUserRecordName(int raceEvent) const {
    return racerStore_->getUserRecordName(raceEvent);
}
std::string GlobalController::legalizeEnteredName(const std::string& str) {
    return RacerStore::legalizeEnteredName(str);
}

}  // namespace game
