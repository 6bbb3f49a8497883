// GlobalController's race life cycle: starting, restarting and replaying races, the end of a
// race, and the task work that builds, stores and clears the racers of a race.
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/online/play_fab_manager.h"
#include "game/progression/unlock_manager.h"
#include "game/race/countdown_controller.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/scene/racer_factory.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"
#include "game/shell/task_manager.h"
#include "game/ui/selection_button_script.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/tips_manager.h"

namespace game {

namespace {

constexpr int BOTS_PER_LOAD = 3;
// The leading word of a racer's tag matters: limitBackEndRacers counts tags that begin with
// "Player" or "Ghost" and treats anything else as a bot. A renamed tag must keep its first word.
constexpr const char* PLAYER_BACK_END = "Player (Back End)";
constexpr const char* BOT_BACK_END = "Bot (Back End)";
constexpr const char* GHOST_BACK_END = "Ghost (Back End)";
/// Seconds the notice of a race that cannot start stays up.
constexpr float NOTICE_SECONDS = 4.0f;

// A null reference gives false. The test is on the prefix, so "Player" and "Player (Back End)"
// both match "Player".
bool hasTagPrefix(const engine::Ref<engine::GameObject>& obj, std::string_view prefix) {
    return obj && obj->tag().starts_with(prefix);
}

// Builds a new array on each call, so no two racers share their best times through it. An
// initialiser list shorter than the array would leave the remaining entries at 0.0f instead of
// -1.0f, so a further event needs its own -1.0f here.
PlayerAttributes::PersonalBests noBestTimes() {
    return std::make_shared<std::array<float, RACE_EVENT_COUNT>>(
        std::array<float, RACE_EVENT_COUNT>{-1.0f, -1.0f, -1.0f, -1.0f});
}

}  // namespace

// --- screens of the race ------------------------------------------------------------------

void GlobalController::goLeaderboardScreen() {
    fadeToScreen("Leaderboard Screen");
    if (!hasFirstLeaderboard && tipsManager)
        tipsManager->showTips_leaderboard();
}

void GlobalController::goCountDownScreen() {
    fadeToScreen("Countdown Screen");
    if (!countdownController)
        return;
    // A restart can arrive while the last countdown still runs, so that one is cancelled before
    // the next begins.
    if (countdownController->isRunning) {
        countdownController->cancelCountdown();
    }
    countdownController->startCountdown();
}

void GlobalController::goRaceScreen() {
    startRoutine(screenTransition("Race Screen", true));
    // The old flash is stopped first, so that two flashes under the same name do not overlap.
    stopRoutine("flash");
    startRoutine("flash", flash());
    if (!raceManager)
        return;
    raceManager->raceStatus = RaceManager::STATUS_GO;
    raceManager->setOffRacers();
}

void GlobalController::goFinishScreen() {
    startRoutine(screenTransition("Finish Screen", true));
    if (raceManager)
        raceManager->raceStatus = RaceManager::STATUS_FINISHED;
}

// --- starting races -------------------------------------------------------------------------

void GlobalController::startNewRace() {
    startRaceAsLive(true);
}

void GlobalController::startRaceAsLive(bool newLanes) {
    // A live race begins at normal speed whatever the time scale was before. The replay path calls
    // startRace directly and leaves the scale as it is.
    time().setTimeScale(1.0f);
    startRace(selectedRaceEvent, RaceManager::VIEW_MODE_LIVE, newLanes);
}

void GlobalController::restartRace() {
    // The camera mode in use is stored before the race is set up again, so the choice made during
    // the race is kept in the preferences.
    if (cameraController) {
        prefs().setInt(PrefKeys::CAMERA_GAMEPLAY_MODE, cameraController->cameraGameplayMode);
    }
    startRaceAsLive(false);
}

void GlobalController::quitRace() {
    if (raceManager) {
        raceManager->quitRace();
    } else {
        goSetupScreen();
    }
}

void GlobalController::startRaceAsReplay() {
    // The replay racers are built from the live race's field, so the task is queued only when
    // leaving a race that was not itself a replay. Replaying a replay uses racers_backEnd_replay
    // again. The set-up waits for the queue to empty before it reads that list.
    if (taskManager && raceManager && raceManager->viewMode != RaceManager::VIEW_MODE_REPLAY) {
        taskManager->addTask(TaskManager::SETUP_REPLAY);
    }
    startRace(selectedRaceEvent, RaceManager::VIEW_MODE_REPLAY, false);
}

void GlobalController::startRace(int raceEvent, int viewMode, bool newLanes) {
    if (countdownController) {
        if (viewMode == RaceManager::VIEW_MODE_LIVE) {
            countdownController->showCountdownText();
        } else {
            countdownController->hideCountdownText();
        }
    }
    // The countdown screen opens at once, while the racers are set up by a routine that may still
    // be waiting for queued tasks.
    goCountDownScreen();
    // A start that takes over from one still waiting replaces it: one set-up per race.
    stopRoutine(SETUP_ROUTINE);
    startRoutine(SETUP_ROUTINE, setupRaceWhenReady(raceEvent, viewMode, newLanes));
}

// Waits for the task queue to empty, picks the back-end racers for the view mode and hands them to
// the race manager. If there is nobody to race, it shows a notice, returns to the setup screen and
// leaves setupRace uncalled. The wait also ends if the task manager goes away.
engine::Routine GlobalController::setupRaceWhenReady(int raceEvent, int viewMode, bool newLanes) {
    const engine::Ref<TaskManager> queue = taskManager;
    co_await engine::until([queue] { return !queue || queue->tasks.empty(); });
    // This must come after the wait: setupReplay walks racers to copy the finishers, and an
    // earlier clear would leave it nothing to copy.
    clearListAndObjects(racers);

    std::vector<engine::Ref<engine::GameObject>> backEnd;
    int mode = 0;
    if (viewMode == RaceManager::VIEW_MODE_LIVE) {
        limitBackEndRacers();
        if (!hasPlayerBackEndRacer()) {
            // The player's racer did not load (its record is damaged or gone): no race
            // without it. The user is told why and taken back to choose another racer.
            log().error("the race cannot start: the player's racer did not load");
            startRoutine(showNotificationBlip(PLAYER_NOT_LOADED_MESSAGE, NOTICE_SECONDS));
            goSetupScreen();
            co_return;
        }
        // A copy of the references: racers_backEnd keeps its entries, so restartRace can set up
        // the same racers again.
        backEnd = racers_backEnd;
        if (cameraController)
            mode = cameraController->cameraGameplayMode;
    } else if (viewMode == RaceManager::VIEW_MODE_REPLAY) {
        // References to destroyed racers go first, or a list holding nothing else would pass the
        // empty test below.
        std::erase_if(racers_backEnd_replay, [](const auto& r) { return !r; });
        if (racers_backEnd_replay.empty()) {
            // No finisher's run could be kept (a run too long to store, say): an empty
            // replay would leave the race screen waiting for racers that never come.
            log().error("the replay cannot start: no finisher's run was kept");
            startRoutine(showNotificationBlip(NOTHING_TO_REPLAY_MESSAGE, NOTICE_SECONDS));
            goSetupScreen();
            co_return;
        }
        backEnd = racers_backEnd_replay;
        if (cameraController)
            mode = cameraController->cameraReplayMode;
    }
    if (!raceManager)
        co_return;
    racers = raceManager->setupRace(backEnd, raceEvent, viewMode, newLanes);
    // The player is read after setupRace has run, so the camera follows the racer of the new field
    // and not that of the last race.
    if (cameraController)
        cameraController->setCameraFocus(raceManager->player, mode);
}

// Cuts the back-end list down to MAX_RACERS, keeping the order of those that stay. Were MAX_RACERS
// 8, then one player, two ghosts and seven bots would give room for 7 ghosts and 5 bots: both
// ghosts stay, and the last two bots are destroyed.
void GlobalController::limitBackEndRacers() {
    // The log line below reads each dropped racer's tag without a null check, so dead references
    // must be gone before the loops.
    std::erase_if(racers_backEnd, [](const auto& r) { return !r; });
    int players = 0;
    int ghosts = 0;
    for (const auto& r : racers_backEnd) {
        if (hasTagPrefix(r, "Player"))
            ++players;
        if (hasTagPrefix(r, "Ghost"))
            ++ghosts;
    }
    // The player's racer and the chosen ghosts have the first places; bots fill the rest.
    int roomForGhosts = std::max(0, MAX_RACERS - std::min(players, MAX_RACERS));
    // Worked out before the loop starts to count roomForGhosts down. More ghosts than room would
    // make this negative; the clamp turns that into no bots at all.
    int roomForBots = std::max(0, roomForGhosts - ghosts);
    int roomForPlayers = MAX_RACERS;
    std::vector<engine::Ref<engine::GameObject>> kept;
    for (const auto& r : racers_backEnd) {
        // Points at the counter for this racer's kind, so the decrement below uses up the right
        // room. Within a kind, the earlier entries win.
        int* room = hasTagPrefix(r, "Player")  ? &roomForPlayers
                    : hasTagPrefix(r, "Ghost") ? &roomForGhosts
                                               : &roomForBots;
        if (*room > 0) {
            --*room;
            kept.push_back(r);
        } else {
            log().info("racer {} left out: a race has {} lanes", r->tag(), MAX_RACERS);
            // Leaving the racer out of kept would only drop the reference; the object itself has
            // to be taken out of the scene.
            scene().destroy(r);
        }
    }
    racers_backEnd = std::move(kept);
}

bool GlobalController::hasPlayerBackEndRacer() const {
    return std::any_of(racers_backEnd.begin(), racers_backEnd.end(),
                       [](const auto& r) { return hasTagPrefix(r, "Player"); });
}

// --- the end of a race ----------------------------------------------------------------------

void GlobalController::showResultsScreen() {
    startRoutine("endRace", endRace());
    goFinishScreen();
}

// Queues the saves this result calls for and runs them one frame later. A racer's best queues
// SAVE_PLAYER, and one that is also the user's best queues two more tasks before it.
// cancelSaveGhost holds back all three, while the camera modes are queued either way.
engine::Routine GlobalController::endRace() {
    lbUpdate = false;
    if (raceManager && taskManager) {
        if (raceManager->racerPB && !raceManager->cancelSaveGhost) {
            if (raceManager->userPB) {
                // Stays raised until savePlayer lowers it, which it does whether or not the save
                // succeeds.
                lbUpdate = true;
                taskManager->addTask(TaskManager::SAVE_USER_PB);
                taskManager->addTask(TaskManager::SET_USER_RECORD);
            }
            taskManager->addTask(TaskManager::SAVE_PLAYER);
        }
        taskManager->addTask(TaskManager::SAVE_DEFAULT_CAMERA_MODES);
    }
    co_await engine::nextFrame();
    // Saved while the result sheet shows, not at the next fade: closing the game, a crash or
    // a power cut on the results screen must not lose the best time the unlock was earned by.
    const auto start = std::chrono::steady_clock::now();
    doTasks();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    log().info("the race's saves took {:.2f} ms", took.count());
}

// --- racers ---------------------------------------------------------------------------------

void GlobalController::loadBots() {
    // Adds to the list without clearing it, so a second call makes six bots. limitBackEndRacers
    // later removes those that have no lane.
    for (int i = 0; i < BOTS_PER_LOAD; ++i)
        racers_backEnd.push_back(getRandomBot());
}

// Makes one inactive bot with random looks, stats and animations, no finish time and no best
// times. The caller has to put it in a list.
engine::Ref<engine::GameObject> GlobalController::getRandomBot() {
    log().info("获取机器人");
    const engine::Ref<engine::GameObject> parent =
        raceManager ? raceManager->RacersBackEndParent : engine::Ref<engine::GameObject>();
    auto bot = racerFactory_->makeInactiveRacer(parent);
    bot->setTag(BOT_BACK_END);
    auto att = bot->getComponent<PlayerAttributes>();
    att->setInfo(PlayerAttributes::RANDOM);
    att->finishTime = -1.0f;
    att->personalBests = noBestTimes();
    att->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
    att->pathLength = PlayerAttributes::DEFAULT_PATH_LENGTH;
    att->setClothing(PlayerAttributes::RANDOM);
    att->setBodyProportions(PlayerAttributes::RANDOM);
    att->setStats(PlayerAttributes::RANDOM);
    att->setAnimations(PlayerAttributes::RANDOM);
    return bot;
}

// Removes the stored replay copy of a racer: its record and its run for each event. With forReplay
// false it does nothing, so a racer's lasting record is not touched.
void GlobalController::forgetRacer(const std::string& id, const std::string& sourceMemoryLocations,
                                   bool forReplay) {
    (void)sourceMemoryLocations;
    if (!forReplay)
        return;
    const std::string key = RacerStore::recordKey(id, true);
    prefs().deleteKey(key);
    // The replay racers hold their runs once loaded, so the stored runs go too: replays
    // would otherwise leave a record per finisher and event in the store for ever.
    for (int event = RACE_EVENT_60M; event <= RACE_EVENT_400M; ++event) {
        prefs().deleteKey(RacerStore::pathsKey(key, event));
    }
}

// Turns the finishers of the race just run into ghosts for the replay. Each is copied by a round
// trip through the store: saved as a replay record, loaded back under the ghost tag, then its
// record is deleted. A racer that cannot be saved or loaded is skipped and the others go on.
void GlobalController::setupReplay() {
    const std::size_t n = racers.size();
    // The list alone is emptied by the clear; the last replay's racers would otherwise pile up
    // under the back-end parent with every replay of a new live race.
    for (const auto& old : racers_backEnd_replay) {
        if (old)
            scene().destroy(old);
    }
    clearListAndObjects(racers_backEnd_replay);
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Ref<engine::GameObject> field = racers[i];
        if (!field)
            continue;
        const auto fieldAtt = field->getComponent<PlayerAttributes>();
        // -1.0f is the mark for "did not finish", set as a constant and not calculated, so an
        // exact comparison works.
        if (!fieldAtt || fieldAtt->finishTime == -1.0f)
            continue;
        const std::string id = fieldAtt->id;
        if (!racerStore_->saveRacer(field, selectedRaceEvent, {}, false, true))
            continue;
        auto ghost = racerStore_->loadRacer(id, selectedRaceEvent, GHOST_BACK_END, false, true);
        // Done before the check on ghost, so a failed load leaves no replay record behind either.
        forgetRacer(id, "", true);
        if (!ghost)
            continue;
        ghost->setActive(false);
        if (raceManager)
            ghost->setParent(raceManager->RacersBackEndParent, false);
        // Replays start with newLanes false, so the ghost has to bring the lane its racer ran in.
        ghost->getComponent<PlayerAttributes>()->lane = fieldAtt->lane;
        racers_backEnd_replay.push_back(ghost);
        // The index is the place in the replay list, not i, because skipped racers shift the
        // places. A player at i = 3 with one non-finisher before it gets index 2.
        if (field->tag() == "Player")
            playerIndex = static_cast<int>(racers_backEnd_replay.size()) - 1;
    }
}

// Builds a temporary racer from the typed name and the preview's looks, stores it, destroys it,
// then lists its ID and selects its new button. From there on the racer exists as a stored record.
void GlobalController::createRacer() {
    log().info("创建参赛者");
    auto racer = racerFactory_->makeInactiveRacer();
    racer->setTag("Player");
    auto att = racer->getComponent<PlayerAttributes>();

    std::string typed;
    if (nameInputField) {
        if (auto label = nameInputField->findChild("Text")) {
            if (auto text = label->getComponent<engine::Text>())
                typed = text->text;
        }
    }
    const std::string name = legalizeEnteredName(typed);
    att->racerName = name;
    const std::string displayName = playFabManager ? playFabManager->thisUserDisplayName : "";
    if (!services().random) {
        log().error("no random numbers in this run: the racer cannot get an ID");
        scene().destroy(racer);
        return;
    }
    att->id = PlayerAttributes::generateID(name, displayName, *services().random);
    if (previewRacer_creation) {
        att->copyAttributesFromOther(previewRacer_creation, "clothing");
        att->copyAttributesFromOther(previewRacer_creation, "body proportions");
    }
    att->setStats(PlayerAttributes::RANDOM);
    att->setAnimations(PlayerAttributes::RANDOM);
    att->pathLength = 0;
    att->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
    att->finishTime = -1.0f;
    att->personalBests = noBestTimes();
    // Copied out because the attributes go with the racer when it is destroyed, and the ID is
    // still needed for the list and the button.
    const std::string id = att->id;
    const bool saved = racerStore_->saveRacer(racer, RacerStore::ALL_EVENTS, {}, false, false);
    scene().destroy(racer);
    if (!saved)
        return;  // logged by the store; no button for a racer that is not stored
    // Listed for the next start of the game too.
    RacerIdList(prefs(), PLAYABLE_RACER_MEMORY).add(id);

    if (playerSelectButtonList) {
        auto button = playerSelectButtonList->addButton(id, selectedRaceEvent,
                                                        SelectionButtonScript::playerButtonColor);
        log().info("在这添加1");
        playerSelectButtonList->numSelected = 1;
        // The order matters: all buttons go off first, then the new one is toggled on. The other
        // way round would switch it off again.
        playerSelectButtonList->toggleAllOff();
        if (button) {
            if (auto script = button->getComponent<SelectionButtonScript>())
                script->toggle();
        }
    }
    if (unlockManager)
        unlockManager->fillCharacterSlot();
    // Only the stored preference changes here. The hasInitialSetup member keeps its value, so
    // goScreenAfterCharacterCreation can still send a first-time player straight into a race.
    if (!hasInitialSetup)
        prefs().setInt(PrefKeys::HAS_INITIAL_SETUP, 1);
}

// Stores the player's racer after a race, lists it as a ghost and rebuilds its buttons in both
// lists. A failed save leaves the lists and buttons as they were.
void GlobalController::savePlayer(bool sendToLeaderboard) {
    const engine::Ref<engine::GameObject> player =
        raceManager ? raceManager->player : engine::Ref<engine::GameObject>();
    const auto att =
        player ? player->getComponent<PlayerAttributes>() : engine::Ref<PlayerAttributes>();
    if (!att) {
        log().error("the player's racer is gone: nothing saved");
        lbUpdate = false;
        return;
    }
    const std::string id = att->id;
    // The field racer runs under the default name; the save keeps the racer's own, or its
    // first personal best would rename it for good.
    const std::string raceName = att->racerName;
    if (auto stored = SelectionButtonScript::readRacer(prefs(), id))
        att->racerName = stored->racerName;
    const bool saved = racerStore_->saveRacer(
        player, selectedRaceEvent,
        {std::string(PLAYABLE_RACER_MEMORY), std::string(SAVED_RACER_MEMORY)}, sendToLeaderboard,
        false);
    // Put back before the result is checked, so the racer on the field has its race name again
    // even when the save failed.
    att->racerName = raceName;
    lbUpdate = false;
    if (!saved)
        return;
    // Offered as a ghost from now on, also after the next start of the game.
    RacerIdList(prefs(), SAVED_RACER_MEMORY).add(id);

    if (playerSelectButtonList) {
        // Removed and added again, so the button is built from the record just saved and the racer
        // is not listed twice.
        playerSelectButtonList->removeButton(id);
        auto button = playerSelectButtonList->addButton(id, selectedRaceEvent,
                                                        SelectionButtonScript::playerButtonColor);
        log().info("在这添加2");
        if (button) {
            if (auto script = button->getComponent<SelectionButtonScript>())
                script->toggle();
        }
    }
    if (ghostSelectButtonList) {
        const auto old = ghostSelectButtonList->getButtonScript(id);
        // Must be read before the button is removed. The new ghost button is toggled on only if
        // the old one was selected, while the player's button above is toggled on in any case.
        const bool wasSelected = old && old->selected;
        ghostSelectButtonList->removeButton(id);
        auto button = ghostSelectButtonList->addButton(id, selectedRaceEvent,
                                                       SelectionButtonScript::ghostButtonColor);
        log().info("在这添加3");
        if (button && wasSelected) {
            if (auto script = button->getComponent<SelectionButtonScript>())
                script->toggle();
        }
    }
}

// Once the first set-up is done, this leads to the setup screen. Before that, it clears the scene,
// queues the new racer for loading, adds three bots and starts a live race.
void GlobalController::goScreenAfterCharacterCreation() {
    if (hasInitialSetup) {
        goSetupScreen();
        return;
    }
    clearRacersFromScene();
    if (raceManager)
        raceManager->resetCounts();
    // Queued before the race starts, because setupRaceWhenReady waits for the queue and then looks
    // for a player's racer. Without this task it would find just the bots and go back to the setup
    // screen.
    if (taskManager)
        taskManager->addTask(TaskManager::LOAD_SELECTED_PLAYER);
    loadBots();
    startRaceAsLive(true);
}

}  // namespace game
