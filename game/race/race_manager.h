#pragma once

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "game/race/race_event.h"

namespace engine {
class Text;
class Image;
class RigidBody;
}  // namespace engine

namespace game {

class GlobalController;
class CameraController;
class FinishLineController;
class SplitsController;
class CheckpointController;
class PlayerAttributes;
class PlayerAnimationV2;
class TimerController;
class EnergyMeterController;
class Bot_AI;

/// Lays out and runs one race: turns the back-end racers chosen for it into field racers in
/// their lanes, runs the race status, the race clock and race ticks, drives every racer each
/// physics step (player input, bots, ghost playback, recording), handles false starts and
/// quitting, and works out the finish: places, times, best times, records and the result sheet.
class RaceManager : public engine::Component {
  public:
    static constexpr int RACE_EVENT_60M = game::RACE_EVENT_60M;
    static constexpr int RACE_EVENT_100M = game::RACE_EVENT_100M;
    static constexpr int RACE_EVENT_200M = game::RACE_EVENT_200M;
    static constexpr int RACE_EVENT_400M = game::RACE_EVENT_400M;

    static constexpr int VIEW_MODE_LIVE = 0;
    static constexpr int VIEW_MODE_REPLAY = 1;

    /// Race status, compared by order.
    static constexpr int STATUS_MARKS = 1;
    static constexpr int STATUS_SET = 2;
    static constexpr int STATUS_GO = 3;
    static constexpr int STATUS_FINISHED = 4;
    static constexpr int STATUS_INACTIVE = 5;

    /// Result tags of the player's line: a new best of the user, a world record.
    static constexpr const char* TAG_USER_BEST = "<color=blue>个人最好</color>";
    static constexpr const char* TAG_WORLD_RECORD = "<color=magenta>世界纪录</color>";
    /// The player's reaction to the gun on its sheet line ("反应 0.18 s"), or the false start.
    static constexpr const char* REACTION_LABEL = "反应 ";
    static constexpr const char* FALSE_START_LABEL = "<color=red>抢跑</color>";
    /// "  反应 0.18 s" for the player's recorded run, "  抢跑" for a false start, "" for none.
    static std::string reactionText(const PlayerAttributes& racer, int raceEvent);
    /// Name and time on a sheet line take this many 16-bit text units together.
    static constexpr int RESULT_LINE_WIDTH = 24;

    /// Most racers in one race (eight lanes).
    static constexpr int MAX_RACERS = 8;
    /// Lanes handed out, the middle first.
    static constexpr std::array<int, MAX_RACERS> LANE_PREFERENCE = {5, 4, 6, 3, 7, 2, 8, 1};
    /// A run from this race time on (seconds) is too long to be stored.
    static constexpr float MAX_SAVED_RACE_TIME = 90.0f;
    /// The watched racer's indicator rides this much above the others', so it stays in sight
    /// in a pack while still sitting just above the runner's head (a whole metre floated
    /// it far above the runner, over the stands).
    static constexpr float PLAYER_INDICATOR_RAISE = 0.15f;
    static constexpr const char* TOO_LONG_MESSAGE = "Your ghost will not be saved (too much data).";
    /// Time scales: slow motion of a false start; a replay before "set", before the start.
    static constexpr float FALSE_START_TIME_SCALE = 0.15f;
    static constexpr float REPLAY_MARKS_TIME_SCALE = 4.0f;
    static constexpr float REPLAY_SET_TIME_SCALE = 2.0f;

    using RacerList = std::vector<engine::Ref<engine::GameObject>>;

    /// Called once at start-up: no race is on.
    void init() { raceStatus = STATUS_INACTIVE; }
    /// raceEvent = e.
    void setRaceEvent(int e) { raceEvent = e; }
    /// Builds a race from 1 to 8 back-end racers (more are refused with a log line and left
    /// out): field racers cloned from them, lanes, positions, blocks, bots, the energy bar; the
    /// race is left at STATUS_MARKS. newLanes: draw new lanes (a new live race), else every
    /// racer keeps its back-end racer's lane. Returns the field racers in back-end order.
    RacerList setupRace(const RacerList& backEndRacers, int raceEvent, int viewMode, bool newLanes);
    /// Racer counts and finishers back to 0.
    void resetCounts();
    /// The watched racer and its components.
    void setPlayer(engine::Ref<engine::GameObject> racer);
    /// The bots' difficulty for a user whose best time of the event is `time` seconds
    /// (float max: none): the event's base, up to 1 as the best approaches the reference time.
    static float calculateDifficulty(int raceEvent, float time);
    /// Gives every racer its lane (drawn from the middle-out preference order when the race is
    /// live and newLanes, else the one it brought), and places it and its block at the lane's
    /// starting line.
    void assignLanes(const RacerList& racers, bool newLanes);
    /// Switches off every event's starting blocks; assignLanes switches on the occupied ones.
    void hideStartingBlocks();

    /// Frame update: race clock, speedometer, camera keys, the 90-second rule.
    void update() override;
    /// Physics step: racer modes, the per-tick drive, then the race tick.
    void fixedUpdate() override;
    /// The per-step drive of all racers (status > STATUS_MARKS).
    void manageRace();
    /// The posture of race status `mode` for every racer (and the replay's time scales).
    void setRacerModes(int mode);
    /// The racers were set off without a false start (called by the race screen).
    void setOffRacers();
    /// Timed routine of the false-start penalty: race screen, message, slow motion, restart.
    engine::Routine falseStart();
    /// Starts falseStart on this component (once per race).
    void triggerFalseStart();
    /// Abandons the race: field racers destroyed, back to the setup screen.
    void quitRace();
    /// Redraws the race clock and the speedometer; failures are logged.
    void updateSpeedometer();

    /// The race clock text for `raceTime` seconds: "9.05 s" under a minute, "1:05.07" from one.
    static std::string formatClock(float raceTime);
    /// Miles per hour shown for a horizontal speed (units/s), rounded to a tenth (halves to
    /// even).
    static float speedMph(float speedHoriz);
    /// A speed in mph rounded to a tenth, halves to the even tenth (12.25 -> 12.2).
    static float roundMph(float mph);
    /// The speedometer text for a rounded speed: "12.3 mph", "12 mph".
    static std::string formatSpeed(float mph);
    /// Speedometer colour (r, g, b, a): white at rest, red from 35 mph.
    static std::array<float, 4> speedColour(float mph);

    /// One racer crossed the finish line: gives it the next place and its time, works out the
    /// player's best times and records, and adds its line to the result sheet (live races).
    void addFinisher(engine::Ref<engine::GameObject> racer);
    /// Timed routine: writes the sheet's header (world record, the user's record) once the
    /// online adapter has answered; replaces the whole sheet. Started by the set-up of a live
    /// race.
    engine::Routine setResultSheetHeader();
    /// The result sheet's text ("" when no results text is wired).
    std::string resultSheet() const;

    // ---- scene wiring ----
    engine::Ref<GlobalController> gc;
    engine::Ref<CameraController> cameraController;
    engine::Ref<FinishLineController> finishLineController;
    engine::Ref<SplitsController> splitsController;
    engine::Ref<CheckpointController> checkpointController;
    /// The result sheet.
    engine::Ref<engine::Text> resultsText;
    /// The race camera.
    engine::Ref<engine::GameObject> gameCamera;
    /// On-screen camera button: hidden in a live race, shown in a replay.
    engine::Ref<engine::GameObject> cameraButton;

    // ---- race state ----
    int raceEvent = RACE_EVENT_100M;
    int viewMode = VIEW_MODE_LIVE;
    int raceStatus = 0;
    /// A false start is being handled.
    bool fStart = false;
    /// The racers were set off without a false start.
    bool raceStarted = false;
    /// The race clock, seconds (frame time added while the race runs).
    float raceTime = 0.0f;
    /// The race clock as a finish time reads it: to three decimals, as the time is shown.
    static float clockReading(float raceTime);
    /// Physics steps this race has spent on the marks and in the set position so far.
    int marksSteps() const { return marksSteps_; }
    int setSteps() const { return setSteps_; }
    /// Physics steps since the start (1/100 s each).
    int raceTick = 0;
    /// The run has become too long to be stored.
    bool cancelSaveGhost = false;
    /// The player has just finished; consumed by the race loop.
    bool playerFinished = false;
    /// The player's racer set a personal best in this race, and that time (seconds).
    bool racerPB = false;
    float racerPB_time = 0.0f;
    /// The user's best time for the event (over all racers) was beaten.
    bool userPB = false;
    /// The user's best time for the event (seconds): loaded at set-up, lowered at the finish.
    float userPB_time = 0.0f;
    /// The player's time is at or under the world record.
    bool playerWR = false;
    /// The user's record for the event and the racer name holding it ("None": no record).
    float userRecord_time = 0.0f;
    std::string userRecord_name;
    /// The world record (seconds; -1: unknown, nothing counts as one) and its holder.
    float wr_time = -1.0f;
    std::string wr_name;
    /// "60m", "100m", "200m" or "400m".
    std::string raceEvent_string;
    /// Index in racers_laneOrder of the racer the camera follows in a replay.
    int focusIndex = 0;
    /// The player's back-end racer (live races).
    engine::Ref<engine::GameObject> player_backEnd;
    /// The watched racer: the player's field racer live, the replayed user's racer in a replay.
    engine::Ref<engine::GameObject> player;
    /// Lane of the player's field racer.
    int playerLane = 0;
    /// The back-end racers of this race (caller's order), the field racers in the same order,
    /// the field racers by lane (lane 1 first), and the bots and ghosts in set-up order.
    RacerList racers_backEnd;
    RacerList racers;
    RacerList racers_laneOrder;
    RacerList bots, ghosts;
    /// Parents of the back-end racers (inactive, kept between races) and of the field racers.
    engine::Ref<engine::GameObject> RacersBackEndParent;
    engine::Ref<engine::GameObject> RacersFieldParent;
    /// Not read by code.
    engine::Ref<engine::GameObject> track;
    /// Starting blocks and starting-line markers per event, element k for lane k + 1; a
    /// marker's forward points down the track.
    RacerList startingBlocks_100m, startingBlocks_200m, startingBlocks_400m, startingBlocks_60m;
    RacerList startingBlocks_current;
    RacerList startingLines_100m, startingLines_200m, startingLines_400m, startingLines_60m;
    RacerList startingLines_current;
    /// The finish line (its position is read by ghost playback).
    engine::Ref<engine::GameObject> finishLine;
    /// Not read by code.
    engine::Ref<engine::GameObject> finishTape, hurdlesSetPrefab, hurdlesSet, curve1_surface,
        curve2_surface;
    /// Centres of the first and second bend.
    engine::Ref<engine::GameObject> curve1_sphere, curve2_sphere;
    /// Speedometer and race clock.
    engine::Ref<engine::Text> speedText, clockText;
    /// The race clock broken down for display (hundredths in `milliseconds`).
    int minutes = 0, seconds = 0, milliseconds = 0;
    /// The energy bar, attached to the watched racer's energy meter.
    engine::Ref<engine::Image> energyUIImage;
    /// Field racers in all and by role.
    int racerCount = 0, playerCount = 0, botCount = 0, ghostCount = 0;
    /// Racers that have crossed the finish line in this race.
    int racersFinished = 0;
    /// The difficulty handed to every bot (kept for replays).
    float botDifficulty = 0.0f;
    /// Scene values; not read by code.
    float transparency_ghost_base = 0.0f, transparency_ghost_min = 0.0f,
          transparency_bot_base = 0.0f, transparency_bot_min = 0.0f;
    /// Working references to the components of the racer being set up.
    engine::Ref<PlayerAttributes> att;
    engine::Ref<PlayerAnimationV2> anim;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<TimerController> tc;
    engine::Ref<EnergyMeterController> emc;
    /// The player's field racer's components.
    engine::Ref<PlayerAttributes> playerAtt;
    engine::Ref<PlayerAnimationV2> playerAnim;
    engine::Ref<engine::RigidBody> playerRb;
    engine::Ref<TimerController> playerTc;
    engine::Ref<EnergyMeterController> playerEmc;
    /// Components of bot k and of ghost k at index k.
    template <class T>
    using Slots = std::array<engine::Ref<T>, MAX_RACERS>;
    Slots<PlayerAttributes> botAtts;
    Slots<PlayerAnimationV2> botAnims;
    Slots<engine::RigidBody> botRbs;
    Slots<TimerController> botTcs;
    Slots<EnergyMeterController> botEmcs;
    Slots<Bot_AI> botAIs;
    Slots<PlayerAttributes> ghostAtts;
    Slots<PlayerAnimationV2> ghostAnims;
    Slots<engine::RigidBody> ghostRbs;
    Slots<TimerController> ghostTcs;
    Slots<EnergyMeterController> ghostEmcs;
    /// Marker moved to where the player finished; the camera looks at it.
    engine::Ref<engine::GameObject> finishPlaceHolder;

  private:
    /// Makes the field racer of back-end racer `backEnd` and files it by role.
    void addFieldRacer(const engine::Ref<engine::GameObject>& backEnd);
    /// The race hooks of a field racer's runner controller (false start, block kick).
    void wireRunnerHooks(PlayerAnimationV2& runner);
    /// The watched racer gets its marker, raised indicator and the energy bar.
    void markWatchedRacer(engine::GameObject& racer);
    /// One racer at its lane's line, its block behind it, bends handed over.
    void placeInLane(engine::GameObject& racer);
    void checkTipsConditions();
    /// Logs a speedometer failure once per race (it would otherwise repeat every frame).
    void logSpeedometerFailure(const char* message);
    void handleCameraKeys();
    /// The player's crossing: time rounded to 1 ms, best times and records (live).
    float finishPlayer(engine::GameObject& racer);
    /// Adds this frame to the live player's recorded frames, through the frame of the finish.
    void recordPlayerFrame();

    /// The frame the gun went in (-1: not yet), and whether the player's frames are complete.
    std::int64_t goFrame_ = -1;
    /// Physics steps of this race on the marks and in the set position.
    int marksSteps_ = 0;
    int setSteps_ = 0;
    bool playerCrossed_ = false;
    bool playerFramesDone_ = false;

    bool speedometerFailureLogged_ = false;
    // The speedometer's last texts and what they were made from: the clock and the speed
    // are formatted only when what they show changed.
    long long shownClockMs_ = -1;
    std::string shownClock_;
    float shownSpeedHoriz_ = std::numeric_limits<float>::quiet_NaN();
    float shownMph_ = 0.0f;
    std::string shownSpeed_;
    void appendToSheet(const std::string& line);
    void setSheet(std::string text);
};

}  // namespace game
