#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "game/race/race_event.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class GlobalController;
class CameraController;
class FinishLineController;
class SplitsController;
class CheckpointController;

/// Lays out and runs a race. This version holds the race's identity and status, which
/// start-up and the screen flow read, and the finish: places, times, best times, records and
/// the result sheet.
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
    /// Name and time on a sheet line take this many 16-bit text units together.
    static constexpr int RESULT_LINE_WIDTH = 24;

    /// Called once at start-up: no race is on.
    void init() { raceStatus = STATUS_INACTIVE; }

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

    // ---- race state ----
    int raceEvent = RACE_EVENT_100M;
    int viewMode = VIEW_MODE_LIVE;
    int raceStatus = 0;
    /// The race clock, seconds (frame time added while the race runs).
    float raceTime = 0.0f;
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
    /// The watched racer: the player's field racer live, the replayed user's racer in a replay.
    engine::Ref<engine::GameObject> player;
    /// Parents of the back-end racers (inactive, kept between races) and of the field racers.
    engine::Ref<engine::GameObject> RacersBackEndParent;
    engine::Ref<engine::GameObject> RacersFieldParent;
    /// The finish line (its position is read by ghost playback).
    engine::Ref<engine::GameObject> finishLine;
    /// Racers that have crossed the finish line in this race.
    int racersFinished = 0;
    /// Marker moved to where the player finished; the camera looks at it.
    engine::Ref<engine::GameObject> finishPlaceHolder;

  private:
    /// The player's crossing: time rounded to 1 ms, best times and records (live).
    float finishPlayer(engine::GameObject& racer);
    void appendToSheet(const std::string& line);
    void setSheet(std::string text);
};

}  // namespace game
