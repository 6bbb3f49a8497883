#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "game/racer/racer_id_list.h"
#include "game/racer/upload_run.h"

namespace engine {
class Log;
class PreferenceStore;
class Image;
class CanvasGroup;
class Button;
}  // namespace engine

namespace game {

class TaskManager;
class AudioController;
class MusicManager;
class CountdownController;
class CameraController;
class RaceManager;
class WelcomeManager;
class SettingsManager;
class SetupManager;
class UnlockManager;
class NotificationBlipController;
class EnvironmentController;
class PlayFabManager;
class ClothingManager;
class SelectionListScript;
class RacerStore;
class RacerFactory;

/// The one component that holds every screen, every manager and the racer lists of the game
/// scene. It runs the start-up sequence, switches screens under a fading cover, works off the
/// task queue while the screen is covered, and keeps the racers' stored forms.
class GlobalController : public engine::Component {
  public:
    /// Keys of the two stored racer ID lists.
    static constexpr std::string_view PLAYABLE_RACER_MEMORY = RacerIdList::PLAYABLE_RACER_MEMORY;
    static constexpr std::string_view SAVED_RACER_MEMORY = RacerIdList::SAVED_RACER_MEMORY;
    /// Name of the routine that waits to set the next race up.
    static constexpr const char* SETUP_ROUTINE = "setupRaceWhenReady";
    /// A race has eight lanes.
    static constexpr int MAX_RACERS = 8;
    /// Shown when a live race cannot start because the player's racer did not load.
    static constexpr const char* PLAYER_NOT_LOADED_MESSAGE =
        "无法加载这个参赛者。请选择另一个参赛者。";
    /// Shown when a replay has no racer to run.
    static constexpr const char* NOTHING_TO_REPLAY_MESSAGE = "这场比赛无法回放: 没有保存它的记录。";
    /// Shown when the name typed for a new racer keeps no letter, digit or blank.
    static constexpr const char* NAME_NEEDED_MESSAGE = "请输入参赛者的名字: 字母、数字和空格。";

    GlobalController();
    ~GlobalController() override;

    // --- start-up -------------------------------------------------------------------------
    void awake() override;
    /// The start-up sequence: runs once when the scene starts.
    void start() override;
    void update() override;
    /// Writes the first-run defaults; only the start-up sequence calls it.
    void runFirstTimeOperations();
    /// The stored sound settings applied: the race sounds at `audioVolume` (read with the
    /// other settings), the menu music at the stored "Music Volume", muted when "Music On" is
    /// 0. A stored setting that is not a number in its range is logged and the default used;
    /// the store keeps what it held.
    void initAudio();
    /// Bound to a control; does nothing.
    void exitGame() {}

    // --- screens --------------------------------------------------------------------------
    void goStartScreen();
    void goSetupScreen();
    void goEmptyScreen();
    /// Resets the creator's preview racer to the default look, then fades to the creator.
    void goCharacterCreatorScreen();
    /// Covers the screen (unless immediate), runs the task queue, swaps to `nextScreen` and
    /// uncovers it; returns after its first step, the rest runs over the following frames.
    engine::Routine screenTransition(std::string nextScreen, bool immediate);
    /// Every active object tagged "Button" made non-interactable; returns those objects.
    std::vector<engine::Ref<engine::GameObject>> deactivateAllButtons();
    /// Makes the button of every object that still exists interactable again.
    void activateButtons(const std::vector<engine::Ref<engine::GameObject>>& objs);
    /// Shows `message` in the notification line for `time` seconds of game time.
    engine::Routine showNotificationBlip(std::string message, float time);
    /// The start flash over the race screen: up to alpha 0.2 and out again in about 0.7 s of
    /// real time, whatever the time scale. Started by name ("flash").
    engine::Routine flash();
    /// Name of the screen last switched to ("" before the first transition).
    const std::string& currentScreen() const { return currentScreen_; }

    /// Fades to the leaderboard screen (its first visit shows the leaderboard tips).
    void goLeaderboardScreen();
    /// Fades to the countdown screen and (re)starts the countdown.
    void goCountDownScreen();
    /// Shows the race screen at once, flashes it, sets STATUS_GO and sets the racers off.
    void goRaceScreen();
    /// Shows the results screen at once; race status STATUS_FINISHED.
    void goFinishScreen();

    // --- race life cycle ------------------------------------------------------------------
    /// Bound: a new live race with new lanes.
    void startNewRace();
    /// Time scale 1; a live race of the selected event.
    void startRaceAsLive(bool newLanes);
    /// Bound, the R key and the end of a false start: the same race again, same lanes.
    void restartRace();
    /// The Escape key: the race is abandoned and the setup screen shown.
    void quitRace();
    /// Bound to the start screen's quit button: the game ends after this frame, its store
    /// committed and its log flushed as at any close.
    void quitGame() { quitRequested = true; }
    /// Bound: the last race replayed, every finisher as a ghost.
    void startRaceAsReplay();
    void startRace(int raceEvent, int viewMode, bool newLanes);
    /// Waits for the task queue to empty, then sets the race up and points the camera.
    engine::Routine setupRaceWhenReady(int raceEvent, int viewMode, bool newLanes);
    /// The player finished: queues the saves (endRace) and shows the results screen.
    void showResultsScreen();
    engine::Routine endRace();
    /// Bound (also after the first racer): three random bots appended to the back-end racers.
    void loadBots();
    /// A new random bot back-end racer (inactive, under the back-end parent).
    engine::Ref<engine::GameObject> getRandomBot();
    /// For a replay: deletes the stored racer record `id` + "_REPLAY" and its runs; otherwise
    /// nothing.
    void forgetRacer(const std::string& id, const std::string& sourceMemoryLocations,
                     bool forReplay);
    /// Task SETUP_REPLAY: one ghost back-end racer per finisher of the last live race.
    void setupReplay();
    /// Task CREATE_RACER: the creator's racer stored and added to the player list.
    void createRacer();
    /// Task SAVE_PLAYER: the player's field racer saved with this race's run (under the
    /// racer's own name) and offered in both lists; `sendToLeaderboard` also sends it.
    void savePlayer(bool sendToLeaderboard);
    /// Bound: leaves the character creator (to the setup screen, or straight into a race).
    void goScreenAfterCharacterCreation();

    // --- task queue -----------------------------------------------------------------------
    /// Runs every queued task in order (tasks queued meanwhile too), then empties the queue.
    /// A task that fails is logged and dropped; the queue always ends empty.
    void doTasks();

    // --- racers of the next race (task work) ---------------------------------------------
    /// Task LOAD_SELECTED_PLAYER: the selected player racer (or the list's first) becomes a
    /// back-end racer with an empty recording. A racer that does not load is left out.
    void loadSelectedPlayer();
    /// Task LOAD_SELECTED_RACERS: every selected ghost becomes a back-end racer.
    void loadSelectedRacers();
    /// Task CLEAR_RACERS_FROM_SCENE: the field, back-end and replay racers are dropped.
    void clearRacersFromScene();
    /// Empties `list`; for the back-end and field lists also destroys their parent's children.
    void clearListAndObjects(std::vector<engine::Ref<engine::GameObject>>& list);

    // --- online (declarations and fields of the online work only) -------------------------
    /// Signs in; shows a notification on success and/or failure as asked.
    engine::Routine handleLogin(bool successMsg, bool failMsg);
    /// Sends upload package `package` of race event `raceEvent` and its run (signing in first
    /// when needed); a package that cannot be sent is kept under "UnsentScore " + raceEvent
    /// (its run beside it), one that was sent, or that the service refused as a run that does
    /// not hold, deletes them. Uploads go out one at a time.
    engine::Routine handleLeaderboardSend(std::string package, int raceEvent, UploadRun run = {});
    /// Starts handleLeaderboardSend for every kept unsent score, events 0 to 3.
    void sendUnsentScores();
    /// Clears the adapter's userLeaderboardInfoRetrieved and asks it for the world record.
    void getWorldRecordInfo(int raceEvent);
    /// Wires the online work into the game: the racer store's leaderboard send and its
    /// downloaded racer data, and the re-send of unsent scores after every sign-in. Called
    /// once by the scene builder.
    void connectOnline();
    /// The leaderboard screen's manager.
    engine::Ref<class LeaderboardManager> leaderboardManager;
    // --- end online ------------------------------------------------------------------------

    // --- setup lists, settings and tips (declarations and fields of that work only) -------
    /// The tips window (first race, first 400m, first leaderboard visit); while it shows,
    /// tipsManager->tipsShowing() is true and the countdown waits.
    engine::Ref<class TipsManager> tipsManager;
    /// The setup screen's tooltip (racer buttons, event buttons, new-racer button).
    engine::Ref<class TooltipController> tooltipController;
    /// The dialog that confirms deleting a racer, shared by both selection lists.
    engine::Ref<class DeleteDialogController> deleteDialogController;
    // --- end setup lists, settings and tips ------------------------------------------------

    // --- stored racers and records (kept by the racer store) ------------------------------
    void saveUserPB(int raceEvent, float time);
    float getUserPB(int raceEvent) const;
    void setUserRecord(int raceEvent, float time, const std::string& racerName);
    float getUserRecordTime(int raceEvent) const;
    std::string getUserRecordName(int raceEvent) const;
    static std::string legalizeEnteredName(const std::string& str);
    RacerStore& racerStore() { return *racerStore_; }

    // --- fields (scene wiring and run state) ----------------------------------------------
    // The game has one GlobalController for the whole run, so these run flags live on it
    // rather than in statics that would outlive a scene (and leak between headless tests).
    /// A first racer exists on this device: copied from the store at start-up, then fixed.
    bool hasInitialSetup = false;
    bool hasFirstRace = false;
    bool hasFirstRace_400m = false;
    bool hasFirstLeaderboard = false;
    /// False while a screen transition runs.
    bool allowInput = false;
    /// The player asked to leave the game (the quit button).
    bool quitRequested = false;
    /// Seconds of game time since the last handled race key press.
    float keyPressAgo = 0.0f;

    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> canvas_camera;
    engine::Ref<engine::GameObject> RaceUI;
    bool RaceUIActive = false;
    /// Least game seconds between two handled race key presses.
    float cooldown_keyPress = 0.5f;
    engine::Ref<engine::GameObject> StartScreen;
    bool StartScreenActive = false;
    /// The start screen's "startScreenAccessed" animation flag (the start screen's animator).
    bool startScreenAccessed = false;
    engine::Ref<engine::GameObject> SetupScreen;
    bool SetupScreenActive = false;
    engine::Ref<engine::GameObject> LeaderboardScreen;
    bool LeaderboardScreenActive = false;
    engine::Ref<engine::GameObject> CharacterCreatorScreen;
    engine::Ref<engine::GameObject> previewRacer_creation;
    engine::Ref<engine::GameObject> previewRacer_setup;
    engine::Ref<engine::GameObject> newRacerButton;
    bool CharacterCreatorScreenActive = false;
    engine::Ref<engine::GameObject> nameInputField;
    engine::Ref<engine::GameObject> CountdownScreen;
    bool CountdownScreenActive = false;
    engine::Ref<engine::GameObject> RaceScreen;
    engine::Ref<engine::Image> screenFlash;
    bool RaceScreenActive = false;
    engine::Ref<engine::GameObject> FinishScreen;
    bool FinishScreenActive = false;
    engine::Ref<engine::GameObject> EmptyScreen;
    bool EmptyScreenActive = false;
    engine::Ref<engine::GameObject> TransitionScreen;
    bool TransitionScreenActive = false;
    engine::Ref<SelectionListScript> ghostSelectButtonList;
    engine::Ref<SelectionListScript> playerSelectButtonList;
    std::vector<std::string> playableRacerIDs;
    std::vector<std::string> savedRacerIDs;
    engine::Ref<TaskManager> taskManager;
    engine::Ref<CountdownController> countdownController;
    engine::Ref<CameraController> cameraController;
    engine::Ref<RaceManager> raceManager;
    engine::Ref<WelcomeManager> welcomeManager;
    engine::Ref<SettingsManager> settingsManager;
    engine::Ref<AudioController> audioController;
    engine::Ref<MusicManager> musicManager;
    engine::Ref<SetupManager> setupManager;
    engine::Ref<UnlockManager> unlockManager;
    engine::Ref<NotificationBlipController> notificationBlipController;
    engine::Ref<EnvironmentController> environmentController;
    engine::Ref<PlayFabManager> playFabManager;
    /// The clothing catalogue every racer is dressed from.
    engine::Ref<ClothingManager> clothingManager;
    /// The racer template every racer object is made from.
    engine::Ref<engine::GameObject> racerPrefab;
    int playerIndex = 0;
    std::vector<engine::Ref<engine::GameObject>> racers_backEnd;
    std::vector<engine::Ref<engine::GameObject>> racers_backEnd_replay;
    std::vector<engine::Ref<engine::GameObject>> racers;
    int selectedRaceEvent = 1;
    /// Cameras that are on only in some screens (their objects).
    engine::Ref<engine::GameObject> overheadCamera;
    engine::Ref<engine::GameObject> previewCamera_setup;
    engine::Ref<engine::GameObject> previewCamera_creation;
    bool lbUpdate = false;
    int downloadedGhosts = 0;
    /// The stored "Audio Volume" as start-up read it (its default when out of range), for the
    /// volume control to apply.
    float audioVolume = 0.04f;

  private:
    engine::PreferenceStore& prefs() const;
    engine::Log& log() const;
    /// Starts a faded transition to `nextScreen`, taking over from one already running.
    void fadeToScreen(const char* nextScreen);
    void switchOffAllScreens();
    void switchOnScreen(const std::string& name);
    void runTask(int taskID);
    /// The race keys R and Escape on the countdown and race screens, with their cooldown.
    void handleRaceKeys();
    /// Buttons locked by the unlocks (events not yet unlocked, the new-racer button without a
    /// free slot) are made non-interactable again after a transition gave them back.
    void keepLockedButtonsDisabled();
    /// Live races: at most MAX_RACERS back-end racers, the player's and the ghosts first;
    /// the bots beyond are destroyed.
    void limitBackEndRacers();
    /// True when a back-end racer of the player exists.
    bool hasPlayerBackEndRacer() const;
    /// Loads racer `id` for the selected event as a back-end racer tagged `asTag`.
    engine::Ref<engine::GameObject> loadBackEndRacer(const std::string& id, const char* asTag);

    std::unique_ptr<RacerFactory> racerFactory_;
    std::unique_ptr<RacerStore> racerStore_;
    std::string currentScreen_;
    /// Buttons a transition made non-interactable and will give back; a button that was
    /// already non-interactable when a transition began is not among them and stays so.
    std::vector<engine::Ref<engine::Button>> heldByTransition_;
    /// Upload packages on their way: two sign-ins close together both re-send the kept
    /// scores, and each package goes out once.
    std::vector<std::string> packagesInFlight_;
    /// An upload has been sent and has not yet read its answer from the adapter's shared
    /// flags: the next waits, or it could take that answer for its own.
    bool uploadAwaitingAnswer_ = false;
};

}  // namespace game
