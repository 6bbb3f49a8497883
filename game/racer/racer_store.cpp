/*
 * Saves racers to the preference store, loads them back as scene objects, and keeps the user's
 * best times and local records. A save turns the attributes into two texts, writes them, and may
 * then pass on to the leaderboard step, which updates total scores and builds the upload package.
 * A load goes through readRacer, which takes both texts from preferences or from downloaded data
 * and checks them, and only then is an object made and filled. The key helpers are shared by both
 * directions, so a change to them cuts off racers already stored.
 */
#include "game/racer/racer_store.h"

#include <limits>

#include <fmt/core.h>

#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/number_text.h"
#include "engine/text/split.h"
#include "game/creator/clothing_manager.h"
#include "game/race/race_event.h"
#include "game/race/score_calculator.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_data.h"
#include "game/racer/upload_package.h"
#include "game/scene/racer_factory.h"
#include "game/shell/pref_keys.h"

namespace game {
namespace {

constexpr std::string_view NO_RECORD_NAME = "None";
// Fields of the racer record that the catalogue bounds.
constexpr int FIRST_MESH_FIELD = 17;
// Added to an article index to get the field number for an error: article 2 gives mesh field 19
// and material field 26.
constexpr int FIRST_MATERIAL_FIELD = 24;
constexpr int ANIMATOR_NUM_FIELD = 58;

// Compares against fixed ASCII ranges, so the locale plays no part and every byte of a multi-byte
// UTF-8 character fails.
bool isLegalNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

}  // namespace

// The factory is borrowed here: ownFactory_ stays null and the destructor leaves the factory
// alone.
RacerStore::RacerStore(engine::Scene& scene, engine::PreferenceStore& prefs, engine::Log& log,
                       RacerFactory& factory)
    : scene_(scene), prefs_(prefs), log_(log), factory_(&factory) {}

// factory_ is taken from ownFactory_, which works because the class declares ownFactory_ first and
// members are initialised in declaration order.
RacerStore::RacerStore(engine::Scene& scene, engine::PreferenceStore& prefs, engine::Log& log)
    : scene_(scene),
      prefs_(prefs),
      log_(log),
      ownFactory_(std::make_unique<RacerFactory>(scene)),
      factory_(ownFactory_.get()) {}

// Defined here because the header only forward-declares RacerFactory, and unique_ptr needs the
// complete type to delete it.
RacerStore::~RacerStore() = default;

void RacerStore::setLeaderboardSend(LeaderboardSend send) {
    leaderboardSend_ = std::move(send);
}

void RacerStore::setDownloadedRacerData(DownloadedRacerData source) {
    downloadedRacerData_ = std::move(source);
}

std::string RacerStore::recordKey(std::string_view id, bool forReplay) {
    std::string key(id);
    if (forReplay) {
        key += REPLAY_SUFFIX;
    }
    return key;
}

// With key "7_REPLAY" and event 2 this gives "7_REPLAY_pathsForEvent 2". Callers pass a finished
// record key, replay suffix included.
std::string RacerStore::pathsKey(std::string_view key, int raceEvent) {
    std::string out(key);
    out += PATHS_FOR_EVENT;
    out += engine::formatInt(raceEvent);
    return out;
}

bool RacerStore::saveRacer(engine::Ref<engine::GameObject> racer, int raceEvent,
                           const std::vector<std::string>& /*targetMemoryLocations*/,
                           bool sendToLeaderboard, bool forReplay) {
    engine::Ref<PlayerAttributes> attributes;
    if (racer) {
        attributes = racer->getComponent<PlayerAttributes>();
    }
    if (!attributes) {
        log_.error("error saving racer: the object has no racer attributes");
        return false;
    }
    const PlayerAttributes& a = *attributes;
    // The key is also written as field 0 of the record, so a replay's stored ID carries the
    // suffix.
    const std::string key = recordKey(a.id, forReplay);
    if (raceEvent != ALL_EVENTS && !isRaceEvent(raceEvent)) {
        log_.error("error saving racer: {}", key);
        log_.error("there is no race event {}", raceEvent);
        return false;
    }
    // Both texts are built before the first write, so a failure in either leaves the stored pair
    // as it was.
    auto paths = PathsForEventRecord::fromAttributes(a);
    auto record = RacerRecord::fromAttributes(a, key).encode();
    if (!paths || !record) {
        log_.error("error saving racer: {}", key);
        log_.error("{}", paths ? record.error() : paths.error());
        return false;
    }
    const std::string pathsText = paths->encode();
    // ALL_EVENTS writes the same run text under every event's key; a single event writes just its
    // own and leaves the others.
    for (int event = RACE_EVENT_60M; event < RACE_EVENT_COUNT; ++event) {
        if (raceEvent == ALL_EVENTS || raceEvent == event) {
            prefs_.setString(pathsKey(key, event), pathsText);
        }
    }
    // One record per key serves all events, so saving for one event also replaces the values that
    // loads for the other events will see.
    prefs_.setString(key, record.value());
    if (sendToLeaderboard) {
        // ALL_EVENTS names no single event to send for. The local save still stands and the method
        // returns true.
        if (isRaceEvent(raceEvent)) {
            // The bool parameter hides the method of the same name, hence the explicit this.
            this->sendToLeaderboard(a, raceEvent, record.value(), pathsText);
        } else {
            log_.error("a leaderboard save needs one race event; {} is not sent", key);
        }
    }
    return true;
}

void RacerStore::sendToLeaderboard(const PlayerAttributes& a, int raceEvent,
                                   const std::string& record, const std::string& paths) {
    int userTotal = ScoreCalculator::calculateScore_user(*this);
    // Strictly greater: with 900 stored, a new 950 is stored and sent, while 900 or 850 sends -1,
    // which marks no new high. The racer score below follows the same rule.
    if (userTotal > prefs_.getInt(PrefKeys::TOTAL_SCORE)) {
        prefs_.setInt(PrefKeys::TOTAL_SCORE, userTotal);
    } else {
        userTotal = -1;
    }
    const std::array<float, 4> bests =
        a.personalBests ? *a.personalBests : std::array<float, 4>{-1, -1, -1, -1};
    int racerScore = ScoreCalculator::calculateScore(bests);
    if (racerScore > prefs_.getInt(PrefKeys::TOTAL_SCORE_BEST_RACER)) {
        prefs_.setInt(PrefKeys::TOTAL_SCORE_BEST_RACER, racerScore);
    } else {
        racerScore = -1;
    }
    // raceEvent indexes bests directly, which relies on the caller having passed it through
    // isRaceEvent.
    const UploadPackage package{raceEvent,   bests[static_cast<std::size_t>(raceEvent)],
                                a.racerName, RacerData{record, paths}.encode(),
                                userTotal,   racerScore};
    auto text = package.encode();
    // The racer's records are already stored at this point, so a failure is logged and does not
    // change what saveRacer returns.
    if (!text) {
        log_.error("the leaderboard package of {} cannot be built: {}", a.id, text.error());
        return;
    }
    const UploadRun run{a.lane, a.runFrames.empty() ? std::string() : a.runFrames.encode()};
    if (leaderboardSend_) {
        leaderboardSend_(text.value(), raceEvent, run);
    } else {
        // Nothing can send it yet: keep it where a later sign-in resends unsent scores.
        prefs_.setString(PrefKeys::unsentScore(raceEvent), text.value());
        // Package and run sit under separate keys with one slot per event, so a later unsent save
        // for the same event replaces both.
        prefs_.setString(PrefKeys::unsentRun(raceEvent), run.encode());
    }
}

std::string RacerStore::catalogueProblem(const RacerRecord& record) const {
    const auto outOfRange = [](int field, int value) {
        return fmt::format("field {} ({}) is out of range: {}", field,
                           RacerRecord::fieldName(field), value);
    };
    // Only upper limits are tested here. Numbers count from zero, so with three running styles 2
    // passes and 3 is refused.
    if (record.animatorNum >= static_cast<int>(RacerFactory::runningStyles().size())) {
        return outOfRange(ANIMATOR_NUM_FIELD, record.animatorNum);
    }
    const engine::Ref<ClothingManager> catalogue = factory_->clothingManager();
    // Without a catalogue there is nothing to compare with, so the clothing numbers are accepted
    // as they are.
    if (!catalogue) {
        return {};
    }
    // An article the catalogue has no entries for shows nothing whatever the number.
    for (std::size_t i = 0; i < ClothingManager::ARTICLES.size(); ++i) {
        const int meshes = catalogue->meshCount(ClothingManager::ARTICLES[i]);
        const int materials = catalogue->materialCount(ClothingManager::ARTICLES[i]);
        if (meshes > 0 && record.meshNumbers[i] >= meshes) {
            return outOfRange(FIRST_MESH_FIELD + static_cast<int>(i), record.meshNumbers[i]);
        }
        if (materials > 0 && record.materialNumbers[i] >= materials) {
            return outOfRange(FIRST_MATERIAL_FIELD + static_cast<int>(i),
                              record.materialNumbers[i]);
        }
    }
    return {};
}

RecordResult<RacerStore::StoredRacer> RacerStore::readRacer(const std::string& id, int raceEvent,
                                                            bool fromLeaderboard) const {
    std::string recordText, pathsText;
    if (fromLeaderboard) {
        // With no source wired the text is empty, which decode refuses for lack of "&", so the
        // load fails with an ordinary error.
        auto data = RacerData::decode(downloadedRacerData_ ? downloadedRacerData_() : "");
        if (!data) {
            return RecordError{data.error()};
        }
        recordText = std::move(data->record);
        pathsText = std::move(data->paths);
    } else {
        const std::string pathsAt = pathsKey(id, raceEvent);
        // hasKey lets an absent record be reported by its key instead of as a parse error. The run
        // is looked up first, so a racer never saved for this event is reported as that.
        if (!prefs_.hasKey(pathsAt)) {
            return RecordError{"nothing is stored under \"" + pathsAt + "\""};
        }
        if (!prefs_.hasKey(id)) {
            return RecordError{"nothing is stored under \"" + id + "\""};
        }
        recordText = prefs_.getString(id);
        pathsText = prefs_.getString(pathsAt);
    }
    auto paths = PathsForEventRecord::decode(pathsText);
    if (!paths) {
        return RecordError{paths.error()};
    }
    auto record = RacerRecord::decode(recordText);
    if (!record) {
        return RecordError{record.error()};
    }
    if (std::string problem = catalogueProblem(record.value()); !problem.empty()) {
        return RecordError{std::move(problem)};
    }
    if (fromLeaderboard) {
        // Without this the new racer would take an ID from someone else's store. The ID set here
        // is the full record key, suffix included when a replay was asked for.
        record->id = id;  // the downloaded record carries its uploader's ID
    }
    return StoredRacer{std::move(record.value()), std::move(paths.value())};
}

engine::Ref<engine::GameObject> RacerStore::loadRacer(std::string id, int raceEvent,
                                                      std::string_view asTag, bool fromLeaderboard,
                                                      bool forReplay) {
    log_.info("加载参赛者");
    // From here on id is the record key, used for the lookup, the log lines and a downloaded
    // racer's ID.
    id = recordKey(id, forReplay);
    // Everything is read before the racer object is made, so a bad text leaves no object.
    auto stored = readRacer(id, raceEvent, fromLeaderboard);
    if (!stored) {
        log_.error("error loading racer: {}", id);
        log_.error("{}", stored.error());
        return {};
    }
    auto racer = factory_->makeRacer();
    racer->setTag(std::string(asTag));
    auto attributes = racer->getComponent<PlayerAttributes>();
    log_.info("{}", !attributes);
    if (!attributes) {
        log_.error("error loading racer: {}", id);
        log_.error("the racer template has no racer attributes");
        // The object is already in the scene, so it has to be destroyed before returning null.
        scene_.destroy(racer);
        return {};
    }
    // Both parts are copied onto the component before the setters below, which are told to work
    // from the component's own values.
    stored->record.applyTo(*attributes);
    stored->paths.applyTo(*attributes);
    attributes->setClothing(PlayerAttributes::FROM_THIS);
    attributes->setBodyProportions(PlayerAttributes::FROM_THIS);
    attributes->setStats(PlayerAttributes::FROM_THIS);
    attributes->setAnimations(PlayerAttributes::FROM_THIS);
    return racer;
}

void RacerStore::saveUserPB(int raceEvent, float time) {
    if (isRaceEvent(raceEvent)) {
        prefs_.setFloat(PrefKeys::userPB(raceEvent), time);
    }
}

float RacerStore::getUserPB(int raceEvent) const {
    return isRaceEvent(raceEvent) ? prefs_.getFloat(PrefKeys::userPB(raceEvent)) : 0.0f;
}

void RacerStore::setUserRecord(int raceEvent, float time, std::string_view racerName) {
    if (isRaceEvent(raceEvent)) {
        // The time goes first, so a reader can take it as the piece before the first ":". Time 6.5
        // and name "Ann" are stored in the shape "6.5:Ann".
        std::string value = engine::formatFloat(time);
        value += ':';
        value += racerName;
        prefs_.setString(PrefKeys::localRecord(raceEvent), value);
    }
}

float RacerStore::getUserRecordTime(int raceEvent) const {
    if (!isRaceEvent(raceEvent)) {
        return 0.0f;
    }
    const std::string stored = prefs_.getString(PrefKeys::localRecord(raceEvent));
    const auto pieces = engine::split(stored, ':');
    if (auto time = engine::parseFloat(pieces[0])) {
        return *time;
    }
    log_.error("the local record of event {} does not parse: \"{}\"", raceEvent, stored);
    // The largest float stands for no record, so any ordinary time compares as faster.
    return std::numeric_limits<float>::max();
}

std::string RacerStore::getUserRecordName(int raceEvent) const {
    if (!isRaceEvent(raceEvent)) {
        return {};
    }
    const std::string stored = prefs_.getString(PrefKeys::localRecord(raceEvent));
    const auto pieces = engine::split(stored, ':');
    // A text without ":" has only a time piece; the check keeps the index below within range.
    if (pieces.size() < 2) {
        log_.error("the local record of event {} has no name: \"{}\"", raceEvent, stored);
        return std::string(NO_RECORD_NAME);
    }
    return pieces[1];
}

// Characters are dropped, not replaced: "A:b_1" becomes "Ab1". Since ":" goes too, a name passed
// through here cannot split a record. The result is empty when nothing legal was entered.
std::string RacerStore::legalizeEnteredName(std::string_view str) {
    std::string out;
    for (char c : str) {
        if (isLegalNameChar(c)) {
            out += c;
        }
    }
    return out;
}

}  // namespace game
