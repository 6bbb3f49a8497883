/*
 * Drives the game's controller through whole races without a player at the screen: finishing,
 * starting, restarting, replaying, and creating and saving racers. Most work goes through the task
 * queue, so tests put tasks in it or trigger a screen change, run frames or call doTasks, and then
 * look at the queue, the racer lists and the stored preferences. `racers_backEnd` holds the loaded
 * racers, `racers` the field that runs, and `racers_backEnd_replay` the ghosts of a replay. An
 * empty queue at the end is checked often, because a task left over would run in a later screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/progression/unlock_manager.h"
#include "game/race/race_manager.h"
#include "game/shell/notification_blip_controller.h"
#include "game/shell/pref_keys.h"
#include "game/ui/setup_manager.h"
#include "tests/game/shell/shell_fixture.h"

namespace game {
namespace {

using test_support::ShellTest;

// Matches by prefix because back-end racers carry longer tags such as "Ghost (Back End)". Empty
// references in the list are counted as no match.
int countTagged(const std::vector<engine::Ref<engine::GameObject>>& racers,
                std::string_view prefix) {
    int n = 0;
    for (const auto& r : racers)
        n += r && r->tag().starts_with(prefix) ? 1 : 0;
    return n;
}

class RaceLifeCycleTest : public ShellTest {
  protected:
    /// Runs until the countdown screen is uncovered and the set-up has had its frame.
    void runToCountdown() {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // checks still run and may report further failures.
        ASSERT_TRUE(runUntilScreen("Countdown Screen"));
        runFrames(1);
    }
};

// --- the end of a race -------------------------------------------------------------------------

struct EndCase {
    const char* name;
    bool racerPB;
    bool userPB;
    // Overrides both best flags: the last case sets them and still expects just the camera modes
    // to be saved, with no leaderboard update.
    bool cancelSaveGhost;
    std::vector<int> queued;
    bool lbUpdate;
};

TEST_F(RaceLifeCycleTest, TheEndOfARaceQueuesTheSavesItsResultCallsFor) {
    using TM = TaskManager;
    // The order inside each list counts, since the whole queue is compared. The second case
    // follows one that ended with lbUpdate true, so it also shows that the flag does not linger.
    const std::vector<EndCase> cases = {
        {"new user best",
         true,
         true,
         false,
         {TM::SAVE_USER_PB, TM::SET_USER_RECORD, TM::SAVE_PLAYER, TM::SAVE_DEFAULT_CAMERA_MODES},
         true},
        {"racer best only",
         true,
         false,
         false,
         {TM::SAVE_PLAYER, TM::SAVE_DEFAULT_CAMERA_MODES},
         false},
        {"no best", false, false, false, {TM::SAVE_DEFAULT_CAMERA_MODES}, false},
        {"run too long to store", true, true, true, {TM::SAVE_DEFAULT_CAMERA_MODES}, false},
    };
    for (const auto& c : cases) {
        tasks().tasks.clear();
        auto& rm = *gc().raceManager;
        rm.racerPB = c.racerPB;
        rm.userPB = c.userPB;
        rm.cancelSaveGhost = c.cancelSaveGhost;
        // Called directly, without a race having been run; the flags set above are what the choice
        // of saves depends on here.
        gc().showResultsScreen();
        EXPECT_EQ(gc().currentScreen(), "Finish Screen") << c.name;
        EXPECT_EQ(rm.raceStatus, RaceManager::STATUS_FINISHED) << c.name;
        EXPECT_EQ(tasks().tasks, c.queued) << c.name;
        EXPECT_EQ(gc().lbUpdate, c.lbUpdate) << c.name;
        // Gives the queued tasks frames to run in before the next case sets its flags.
        runFrames(2);
    }
}

TEST_F(RaceLifeCycleTest, TheSavesRunWhileTheResultSheetShowsBeforeAnyWayOff) {
    storeRacer("Ann");
    showAndSelectFirstPlayer();
    startFromSetup();
    runToCountdown();

    // The ways off the results screen, as member functions, so the same checks run for each of
    // them.
    const std::vector<std::pair<const char*, void (GlobalController::*)()>> exits = {
        {"restart", &GlobalController::restartRace},
        {"replay", &GlobalController::startRaceAsReplay},
        {"back to the setup screen", &GlobalController::goSetupScreen},
    };
    for (const auto& [name, leave] : exits) {
        // The controller and the stored value are made to differ in every round. Finding TOPDOWN
        // in the preferences later proves the save ran in this round and is not left from the one
        // before.
        gc().cameraController->cameraReplayMode = CameraController::TOPDOWN;
        session().prefs().setInt("Camera Replay Mode", -1);
        gc().raceManager->racerPB = false;
        gc().showResultsScreen();
        EXPECT_FALSE(tasks().tasks.empty()) << "queued at the finish: " << name;
        // The queue has to empty while the result sheet is still up. If the saves waited for the
        // exit, the tasks of the next race could mix with them.
        runFrames(2);
        EXPECT_TRUE(tasks().tasks.empty()) << name;
        EXPECT_EQ(session().prefs().getInt("Camera Replay Mode"), CameraController::TOPDOWN)
            << "stored before leaving the results screen: " << name;
        (gc().*leave)();
        // Two fades' worth of frames, so the screen change and the tasks the exit itself queued
        // can finish.
        runFrames(2 * test_support::ShellTest::FADE_FRAMES);
        EXPECT_TRUE(tasks().tasks.empty()) << name;
    }
}

// --- starting races ----------------------------------------------------------------------------

TEST_F(RaceLifeCycleTest, ANewRaceRunsThePlayerWithTheLoadedGhostsAndNeverMoreThanEight) {
    storeRacer("Ann");
    for (int i = 0; i < 7; ++i)
        storeRacer("Ghost" + std::to_string(i), RacerIdList::SAVED_RACER_MEMORY);
    showAndSelectFirstPlayer();
    showAndSelectAllGhosts();
    // Guards the numbers below: seven ghosts and the player fill the eight places exactly.
    ASSERT_EQ(gc().ghostSelectButtonList->numSelected, 7);

    gc().clearRacersFromScene();
    // Bots added directly, before the queue loads the player and the ghosts.
    gc().loadBots();
    tasks().addTask(TaskManager::LOAD_SELECTED_PLAYER);
    tasks().addTask(TaskManager::LOAD_SELECTED_RACERS);
    gc().startNewRace();
    runToCountdown();

    // One player and seven ghosts make eight, so the bots added earlier have to give way even
    // though they came first.
    EXPECT_EQ(gc().racers_backEnd.size(), 8u);
    EXPECT_EQ(countTagged(gc().racers_backEnd, "Player"), 1);
    EXPECT_EQ(countTagged(gc().racers_backEnd, "Ghost"), 7);
    EXPECT_EQ(countTagged(gc().racers_backEnd, "Bot"), 0);
    EXPECT_EQ(gc().racers.size(), 8u);
    EXPECT_TRUE(gc().raceManager->player);
    EXPECT_EQ(gc().raceManager->raceStatus, RaceManager::STATUS_MARKS);
}

TEST_F(RaceLifeCycleTest, TheSetupScreensStartUsesTheChosenBotsWithinEightRacers) {
    storeRacer("Ann");
    for (int i = 0; i < 3; ++i)
        storeRacer("Ghost" + std::to_string(i), RacerIdList::SAVED_RACER_MEMORY);
    struct Case {
        int botCount;
        int ghosts;
        int bots;
    };
    // Ghosts take their places before bots. With 7 bots chosen and 3 ghosts, the player and the
    // ghosts use 4 of 8 places, which leaves 4 bots.
    for (const Case& c : {Case{3, 0, 3}, Case{7, 0, 7}, Case{7, 3, 4}, Case{0, 2, 0}}) {
        gc().goSetupScreen();
        ASSERT_TRUE(runUntilScreen("Setup Screen"));
        showAndSelectFirstPlayer();
        // Building the ghost list again clears the last round's selection. The old buttons go in
        // the frame after it, so toggling before that frame could hit the wrong ones.
        gc().ghostSelectButtonList->init(RACE_EVENT_100M, GlobalController::SAVED_RACER_MEMORY, 7,
                                         0, false, true);
        runFrames(1);  // the buttons of the last round are gone
        for (int g = 0; g < c.ghosts; ++g)
            gc().ghostSelectButtonList->buttons()[g]->toggle(true);
        gc().setupManager->botCount = c.botCount;
        auto start = session().world().scene.find("Start Race Button");
        ASSERT_TRUE(start);
        // Started through the button itself, so the path from the setup screen's choices to the
        // queued tasks is covered too.
        ASSERT_TRUE(start->getComponent<engine::Button>()->click());
        runToCountdown();

        const std::string label =
            std::to_string(c.botCount) + " bots, " + std::to_string(c.ghosts) + " ghosts";
        EXPECT_EQ(countTagged(gc().racers_backEnd, "Bot"), c.bots) << label;
        EXPECT_EQ(countTagged(gc().racers_backEnd, "Ghost"), c.ghosts) << label;
        EXPECT_EQ(gc().racers.size(), static_cast<std::size_t>(1 + c.ghosts + c.bots)) << label;
        EXPECT_TRUE(tasks().tasks.empty()) << label;
    }
}

TEST_F(RaceLifeCycleTest, ARestartKeepsTheBackEndRacersAndTheirLanes) {
    storeRacer("Ann");
    showAndSelectFirstPlayer();
    gc().clearRacersFromScene();
    gc().loadBots();
    tasks().addTask(TaskManager::LOAD_SELECTED_PLAYER);
    gc().startNewRace();
    runToCountdown();
    // A copy of the references, so the comparison after the restart asks for the same objects and
    // not merely for equal racers.
    const auto backEnd = gc().racers_backEnd;
    std::vector<int> lanes;
    for (const auto& r : gc().racers)
        lanes.push_back(r->getComponent<PlayerAttributes>()->lane);
    // The player and the three bots that loadBots adds when no other count has been chosen.
    ASSERT_EQ(lanes.size(), 4u);

    gc().restartRace();
    runToCountdown();
    EXPECT_EQ(gc().racers_backEnd, backEnd);
    std::vector<int> lanesAfter;
    for (const auto& r : gc().racers)
        lanesAfter.push_back(r->getComponent<PlayerAttributes>()->lane);
    EXPECT_EQ(lanesAfter, lanes);
}

TEST_F(RaceLifeCycleTest, APlayerRacerThatDoesNotLoadStopsTheStartAndSaysWhy) {
    const std::string id = storeRacer("Ann");
    showAndSelectFirstPlayer();
    // Spoiled after the racer was selected. The record stays good and just the run's length is
    // unreadable, so the failure comes at the loading step of the start.
    session().prefs().setString(RacerStore::pathsKey(id, RACE_EVENT_100M), "x:0::::::");
    startFromSetup();

    // Without a player there is no race: the start has to end back on the setup screen, with no
    // task left and no racers in the field.
    ASSERT_TRUE(runUntilScreen("Setup Screen"));
    EXPECT_TRUE(tasks().tasks.empty());
    EXPECT_TRUE(gc().racers.empty());
    EXPECT_NE(gc().raceManager->raceStatus, RaceManager::STATUS_MARKS);
    EXPECT_EQ(gc().notificationBlipController->text->text,
              GlobalController::PLAYER_NOT_LOADED_MESSAGE);
    EXPECT_TRUE(session().logRecorder()->contains("error loading racer: " + id));
}

TEST_F(RaceLifeCycleTest, AGhostThatDoesNotLoadIsLeftOutOfTheRace) {
    storeRacer("Ann");
    const std::string good = storeRacer("Bea", RacerIdList::SAVED_RACER_MEMORY);
    const std::string bad = storeRacer("Cid", RacerIdList::SAVED_RACER_MEMORY);
    showAndSelectFirstPlayer();
    showAndSelectAllGhosts();
    // The text has the right eight pieces and a valid length of 1, but its one speed value is not
    // a number.
    session().prefs().setString(RacerStore::pathsKey(bad, RACE_EVENT_100M), "1:0:x,:::::");
    startFromSetup(true);
    runToCountdown();

    EXPECT_TRUE(tasks().tasks.empty());
    // Ann and Bea. Unlike a player that fails to load, a bad ghost is skipped and the race goes
    // on.
    ASSERT_EQ(gc().racers.size(), 2u);
    EXPECT_EQ(countTagged(gc().racers_backEnd, "Ghost"), 1);
    EXPECT_EQ(gc().racers_backEnd.back()->getComponent<PlayerAttributes>()->id, good);
    EXPECT_EQ(gc().raceManager->raceStatus, RaceManager::STATUS_MARKS);
}

TEST_F(RaceLifeCycleTest, AStoredIdListNamingAMissingRacerListsAndRacesTheOthers) {
    const std::string id = storeRacer("Ann");
    // IDs are separated by colons, and the two lists show that a closing colon may be there or
    // not. The first ID in this one has no record behind it.
    session().prefs().setString(GlobalController::PLAYABLE_RACER_MEMORY,
                                "Nobody__999999999:" + id + ":");
    session().prefs().setString(GlobalController::SAVED_RACER_MEMORY, "Gone__111111111");
    // Started again so that the button lists are built from the preferences just written.
    startGame(FADE_FRAMES);

    ASSERT_EQ(gc().playerSelectButtonList->buttons().size(), 1u);
    EXPECT_EQ(gc().playerSelectButtonList->buttons()[0]->id, id);
    gc().goSetupScreen();
    ASSERT_TRUE(runUntilScreen("Setup Screen"));
    startFromSetup(true);
    runToCountdown();
    // The one saved racer named in the ghost list does not exist, so the player runs alone.
    EXPECT_EQ(gc().racers.size(), 1u);
    EXPECT_TRUE(tasks().tasks.empty());
}

// --- replays -----------------------------------------------------------------------------------

class ReplayTest : public RaceLifeCycleTest {
  protected:
    /// A field of three as a finished live race leaves it: the player and one bot home.
    void fakeFinishedField() {
        auto& factory = gc().racerStore().factory();
        const auto add = [&](const char* tag, const std::string& id, int lane, float finish) {
            auto racer = factory.makeRacer(gc().raceManager->RacersFieldParent);
            racer->setTag(tag);
            auto att = racer->getComponent<PlayerAttributes>();
            att->id = id;
            att->lane = lane;
            // -1 means the racer has not finished, which is what keeps the first bot out of the
            // replay.
            att->finishTime = finish;
            att->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
            att->pathLength = 120;
            gc().racers.push_back(racer);
        };
        // The racer that is not home stands first on purpose: the player is at index 1 in the
        // field but has to be at index 0 among the ghosts.
        add("Bot", "bot_a__1", 3, -1.0f);
        add("Player", "Ann__2", 4, 10.5f);
        add("Bot", "bot_b__3", 5, 11.25f);
    }
};

TEST_F(ReplayTest, EveryFinisherBecomesAGhostInItsLaneAndNoReplayRecordStays) {
    fakeFinishedField();
    tasks().addTask(TaskManager::SETUP_REPLAY);
    gc().doTasks();

    const auto& replay = gc().racers_backEnd_replay;
    ASSERT_EQ(replay.size(), 2u);
    // The suffix comes from the replay save and load each finisher goes through. It keeps the
    // ghost apart from the stored racer with the plain ID.
    EXPECT_EQ(replay[0]->getComponent<PlayerAttributes>()->id, "Ann__2_REPLAY");
    EXPECT_EQ(replay[0]->getComponent<PlayerAttributes>()->lane, 4);
    EXPECT_EQ(replay[1]->getComponent<PlayerAttributes>()->lane, 5);
    EXPECT_EQ(replay[1]->getComponent<PlayerAttributes>()->pathLength, 120);
    for (const auto& r : replay) {
        EXPECT_EQ(r->tag(), "Ghost (Back End)");
        EXPECT_FALSE(r->activeSelf());
        EXPECT_EQ(r->parent(), gc().raceManager->RacersBackEndParent);
    }
    // The index counts within the replay's ghosts, not within the field the race was run with.
    EXPECT_EQ(gc().playerIndex, 0);
    // The records written to build the ghosts are temporary, so no key with the suffix may remain
    // once the task is done.
    for (const auto& key : session().prefs().keys()) {
        EXPECT_EQ(key.find("_REPLAY"), std::string::npos) << key;
    }
}

TEST_F(ReplayTest, ANewReplayReplacesTheRacersOfTheLastOne) {
    fakeFinishedField();
    tasks().addTask(TaskManager::SETUP_REPLAY);
    gc().doTasks();
    // Copies of the first replay's references. They turn empty when their objects are destroyed,
    // which the loop below relies on.
    const auto first = gc().racers_backEnd_replay;
    tasks().addTask(TaskManager::SETUP_REPLAY);
    gc().doTasks();
    runFrames(1);

    EXPECT_EQ(gc().racers_backEnd_replay.size(), 2u);
    for (const auto& old : first)
        EXPECT_FALSE(old);
    // Counted at the parent as well, since an old ghost dropped from the list but left in the
    // scene would not show in the list's size.
    EXPECT_EQ(gc().raceManager->RacersBackEndParent->children().size(), 2u);
}

TEST_F(ReplayTest, AReplayWithoutAKeptRunGoesBackToTheSetupScreenAndSaysWhy) {
    // The player's run outgrew its recording: it cannot be stored, so nobody is replayed.
    fakeFinishedField();
    // The length is raised for the bots too. If one finisher could still be stored, there would be
    // a ghost to replay.
    for (const auto& r : gc().racers)
        r->getComponent<PlayerAttributes>()->pathLength = 9500;
    gc().startRaceAsReplay();
    ASSERT_TRUE(runUntilScreen("Setup Screen"));
    EXPECT_TRUE(gc().racers_backEnd_replay.empty());
    EXPECT_TRUE(tasks().tasks.empty());
    EXPECT_EQ(gc().notificationBlipController->text->text,
              GlobalController::NOTHING_TO_REPLAY_MESSAGE);
    EXPECT_EQ(gc().raceManager->raceStatus, RaceManager::STATUS_INACTIVE);
}

TEST_F(ReplayTest, AReplayOfAReplayReusesItsRacers) {
    // When the race just shown was itself a replay, its ghosts are still there, so no set-up task
    // is queued. After a live race there is exactly one. No frame is run in between, so the queue
    // can be read as it was filled.
    gc().raceManager->viewMode = RaceManager::VIEW_MODE_REPLAY;
    gc().startRaceAsReplay();
    EXPECT_TRUE(tasks().tasks.empty());

    gc().raceManager->viewMode = RaceManager::VIEW_MODE_LIVE;
    gc().startRaceAsReplay();
    EXPECT_EQ(tasks().tasks, std::vector<int>{TaskManager::SETUP_REPLAY});
}

// --- creating and saving racers ----------------------------------------------------------------

TEST_F(RaceLifeCycleTest, CreatingTheFirstRacerStoresListsAndSelectsIt) {
    // The name is given as typed. The hyphen and the exclamation mark have to be gone from both
    // the ID and the stored name.
    gc().nameInputField->findChild("Text")->getComponent<engine::Text>()->text = "Ann-Marie 2!";
    const int slots = gc().unlockManager->characterSlots;
    tasks().addTask(TaskManager::CREATE_RACER);
    gc().doTasks();
    runFrames(1);

    const auto ids = RacerIdList(session().prefs(), GlobalController::PLAYABLE_RACER_MEMORY).ids();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(ids[0].starts_with("AnnMarie 2_"));
    const auto stored = SelectionButtonScript::readRacer(session().prefs(), ids[0]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->racerName, "AnnMarie 2");
    for (int event = RACE_EVENT_60M; event <= RACE_EVENT_400M; ++event) {
        EXPECT_EQ(session().prefs().getString(RacerStore::pathsKey(ids[0], event)), "0:0::::::");
    }
    // The stored flag and the member run opposite ways: after the first racer the preference is 1
    // while `hasInitialSetup` is false.
    EXPECT_EQ(session().prefs().getInt(PrefKeys::HAS_INITIAL_SETUP), 1);
    EXPECT_FALSE(gc().hasInitialSetup);
    // Each racer created uses up one character slot.
    EXPECT_EQ(gc().unlockManager->characterSlots, slots - 1);
    ASSERT_EQ(gc().playerSelectButtonList->numSelected, 1);
    EXPECT_EQ(gc().playerSelectButtonList->selectedButtonIDs.back(), ids[0]);
    // The way back out of the creator opens once there is a racer to go back to.
    EXPECT_TRUE(gc().CharacterCreatorScreen->findChild("Back Button")->activeSelf());
    // Only the new racer object made for the save; it is gone again.
    EXPECT_TRUE(gc().raceManager->RacersBackEndParent->children().empty());
}

TEST_F(RaceLifeCycleTest, ANameOfNothingButSignsIsAskedForAgain) {
    gc().goCharacterCreatorScreen();
    ASSERT_TRUE(runUntilScreen("Character Creator Screen"));
    auto& scene = session().world().scene;
    // None of these signs is legal in a name, so what is left is empty.
    scene.find("Name Input")->getComponent<engine::InputField>()->setText("玩家!");
    ASSERT_TRUE(scene.find("Create Racer Button")->getComponent<engine::Button>()->click());

    // Checked right after the click, before a frame runs: the refusal must come before anything is
    // queued, not while a task is being worked off.
    EXPECT_TRUE(tasks().tasks.empty());
    EXPECT_EQ(gc().notificationBlipController->text->text, GlobalController::NAME_NEEDED_MESSAGE);
    // Long enough for a screen change to have shown, had the click started one.
    runFrames(FADE_FRAMES);
    EXPECT_EQ(gc().currentScreen(), "Character Creator Screen");
    EXPECT_FALSE(session().prefs().hasKey(PrefKeys::HAS_INITIAL_SETUP));
}

TEST_F(RaceLifeCycleTest, TheFirstRacerRunsAHundredAtOnceWithThreeBots) {
    gc().nameInputField->findChild("Text")->getComponent<engine::Text>()->text = "Ann";
    // Queued before the screen change, so the racer is created on the way into the race, where it
    // then runs as the player without being picked by hand.
    tasks().addTask(TaskManager::CREATE_RACER);
    gc().goScreenAfterCharacterCreation();
    runToCountdown();

    EXPECT_EQ(gc().racers.size(), 4u);
    EXPECT_EQ(countTagged(gc().racers_backEnd, "Bot"), 3);
    EXPECT_EQ(countTagged(gc().racers_backEnd, "Player"), 1);
    EXPECT_EQ(gc().raceManager->raceEvent, RACE_EVENT_100M);
    EXPECT_TRUE(tasks().tasks.empty());
}

TEST_F(RaceLifeCycleTest, SavingThePlayerKeepsTheRacersOwnNameAndOffersItAsAGhost) {
    const std::string id = storeRacer("Ann");
    showAndSelectFirstPlayer();
    // The field racer runs under the default name, with a new best time.
    auto field = gc().racerStore().factory().makeRacer(gc().raceManager->RacersFieldParent);
    auto att = field->getComponent<PlayerAttributes>();
    // The field racer shares the stored racer's ID but not its name. A save that simply wrote this
    // object out would rename Ann.
    att->id = id;
    att->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
    att->pathLength = 50;
    (*att->personalBests)[RACE_EVENT_100M] = 10.5f;
    gc().raceManager->player = field;
    gc().lbUpdate = false;

    tasks().addTask(TaskManager::SAVE_PLAYER);
    gc().doTasks();
    runFrames(1);

    const auto stored = SelectionButtonScript::readRacer(session().prefs(), id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->racerName, "Ann");
    // The running object keeps its default name, so putting the right name in the record must not
    // leave a change on it.
    EXPECT_EQ(att->racerName, PlayerAttributes::DEFAULT_NAME);
    EXPECT_TRUE(
        session().prefs().getString(RacerStore::pathsKey(id, RACE_EVENT_100M)).starts_with("50:"));
    // Saving also puts the racer on the saved list, which is what the ghost buttons are made from.
    EXPECT_TRUE(RacerIdList(session().prefs(), GlobalController::SAVED_RACER_MEMORY).contains(id));
    EXPECT_TRUE(gc().ghostSelectButtonList->getButton(id));
    // The save must neither add a second button for the same racer nor lose the selection the
    // player had made.
    ASSERT_EQ(gc().playerSelectButtonList->buttons().size(), 1u);
    EXPECT_TRUE(gc().playerSelectButtonList->buttons()[0]->selected);
    EXPECT_FALSE(gc().lbUpdate);
}

}  // namespace
}  // namespace game
