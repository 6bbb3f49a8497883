#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/racer/paths_for_event_record.h"
#include "game/racer/racer_record.h"
#include "game/racer/record_result.h"
#include "game/racer/upload_run.h"

namespace engine {
class Log;
class PreferenceStore;
class Scene;
}  // namespace engine

namespace game {

class PlayerAttributes;
class RacerFactory;

/// The stored forms of racers in the preference store, and the user's best times and local
/// records beside them. A racer is two strings: its racer record under its ID (or ID +
/// "_REPLAY"), and one paths-for-event record per event under that key + "_pathsForEvent " +
/// the event number. Every text is built or read completely before anything is written or a
/// racer is made, so a failure writes nothing and changes nothing; failures are logged.
/// GlobalController owns one and forwards its operations of the same names.
class RacerStore {
  public:
    /// Appended to the ID for the records of a replay.
    static constexpr std::string_view REPLAY_SUFFIX = "_REPLAY";
    /// Between the racer key and the event number in the key of a paths-for-event record.
    static constexpr std::string_view PATHS_FOR_EVENT = "_pathsForEvent ";
    /// saveRacer's raceEvent for every event.
    static constexpr int ALL_EVENTS = -1;

    /// Starts the leaderboard send of an upload package for an event (handleLeaderboardSend),
    /// with what the service needs to race the run again.
    using LeaderboardSend =
        std::function<void(const std::string& package, int raceEvent, const UploadRun& run)>;
    /// The racer data of the last downloaded leaderboard entry (the online adapter's).
    using DownloadedRacerData = std::function<std::string()>;

    /// Racers are made by `factory`; everything must outlive the store.
    RacerStore(engine::Scene& scene, engine::PreferenceStore& prefs, engine::Log& log,
               RacerFactory& factory);
    /// The same with a racer factory of its own.
    RacerStore(engine::Scene& scene, engine::PreferenceStore& prefs, engine::Log& log);
    ~RacerStore();

    /// Wires the send that a leaderboard save starts. Without one, the package is kept under
    /// "UnsentScore " + event for the adapter to send later.
    void setLeaderboardSend(LeaderboardSend send);
    /// Wires where loads from the leaderboard take their racer data.
    void setDownloadedRacerData(DownloadedRacerData source);
    RacerFactory& factory() { return *factory_; }

    /// Stores the racer record of `racer` and its run as the paths-for-event record of
    /// `raceEvent` (ALL_EVENTS: of each event). targetMemoryLocations is accepted and not used.
    /// With sendToLeaderboard (for one event only): raises the stored total scores where the
    /// new ones are higher and starts the leaderboard send of the upload package. Returns
    /// false, logged and with nothing written, when the racer has no PlayerAttributes, the
    /// event is unknown, its run is shorter than its pathLength, or a text field holds ":".
    bool saveRacer(engine::Ref<engine::GameObject> racer, int raceEvent,
                   const std::vector<std::string>& targetMemoryLocations, bool sendToLeaderboard,
                   bool forReplay);
    /// A new root racer object tagged `asTag`, built from the stored strings of `id` (with
    /// "_REPLAY" when forReplay) for `raceEvent`, or from the downloaded racer data with `id`
    /// as its ID (fromLeaderboard); its run gets 500 spare ticks. Null when a text is absent or
    /// does not parse: "error loading racer: " + id and the reason are logged, and no racer
    /// object is left behind.
    engine::Ref<engine::GameObject> loadRacer(std::string id, int raceEvent, std::string_view asTag,
                                              bool fromLeaderboard, bool forReplay);

    /// The user's best time per event (a float under "user_PB_" + event name); events outside
    /// 0 to 3 write nothing and read 0.
    void saveUserPB(int raceEvent, float time);
    float getUserPB(int raceEvent) const;
    /// The local record per event: time text, ":", racer name under "wr_local_" + event name.
    /// Outside 0 to 3 nothing is written, the time reads 0 and the name "". A stored value
    /// that does not parse is logged and reads as no record: the largest float and "None".
    void setUserRecord(int raceEvent, float time, std::string_view racerName);
    float getUserRecordTime(int raceEvent) const;
    std::string getUserRecordName(int raceEvent) const;

    /// `str` with only "a"-"z", "A"-"Z", "0"-"9" and the blank kept.
    static std::string legalizeEnteredName(std::string_view str);
    /// id, or id + "_REPLAY".
    static std::string recordKey(std::string_view id, bool forReplay);
    /// key + "_pathsForEvent " + raceEvent in decimal.
    static std::string pathsKey(std::string_view key, int raceEvent);

  private:
    struct StoredRacer {
        RacerRecord record;
        PathsForEventRecord paths;
    };
    /// Why the record's running style or clothing is not one the game has, or "".
    std::string catalogueProblem(const RacerRecord& record) const;
    RecordResult<StoredRacer> readRacer(const std::string& id, int raceEvent,
                                        bool fromLeaderboard) const;
    void sendToLeaderboard(const PlayerAttributes& attributes, int raceEvent,
                           const std::string& record, const std::string& paths);

    engine::Scene& scene_;
    engine::PreferenceStore& prefs_;
    engine::Log& log_;
    std::unique_ptr<RacerFactory> ownFactory_;
    RacerFactory* factory_;
    LeaderboardSend leaderboardSend_;
    DownloadedRacerData downloadedRacerData_;
};

}  // namespace game
