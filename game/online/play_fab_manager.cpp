/*
 * Talks to the leaderboard service and publishes the results as fields and flags that other code
 * polls. A typical operation clears its flags, fails at once when signed out or offline, and
 * otherwise takes a ticket and gives request a call for the worker thread and a handler. The
 * handler runs on the main thread out of update, drops the answer if a newer request of its kind
 * exists, checks the JSON, and fills the fields before raising the success flag. login has to
 * succeed first, since it brings the token the other calls send.
 */
#include "game/online/play_fab_manager.h"

#include <sys/random.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cerrno>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/number_text.h"
#include "game/online/leaderboard_page.h"
#include "game/online/online_worker.h"
#include "game/online/service_url.h"
#include "game/race/race_simulation_version.h"
#include "game/racer/upload_package.h"

namespace game {
namespace {

using json = nlohmann::json;

/// The most entries one page request asks for (the service refuses more).
constexpr int MAX_PAGE_ENTRIES = 100;
constexpr const char* WORLD_RECORD_ROUTINE = "retrieveWR";

/// The service's answer to a run it raced again and found not to hold.
constexpr int HTTP_UNPROCESSABLE = 422;

/// The reply's body as a JSON object, or a discarded value when it is not one.
json parseObject(const ServiceClient::Reply& reply) {
    if (!reply.ok)
        return json(json::value_t::discarded);
    // The false makes parse return a discarded value instead of throwing. That value is no object,
    // so broken JSON, an empty body and an array fail the next test alike.
    json body = json::parse(reply.body, nullptr, false);
    if (!body.is_object())
        return json(json::value_t::discarded);
    return body;
}

/// Shown when a request needs a sign-in that has not happened.
constexpr std::string_view NOT_SIGNED_IN = "not signed in";
constexpr std::string_view NO_SUCH_PLAYER = "no such player";

/// Why the service refused, in its own words when it gave them ({"error": "..."}), else the
/// transport's reason.
std::string refusalText(const ServiceClient::Reply& reply) {
    // Parsed here because parseObject gives nothing for a reply that is not ok. {"error": "name
    // taken"} gives "name taken"; with neither such a text nor a transport error the result is
    // "bad answer".
    const json body = json::parse(reply.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        return body["error"].get<std::string>();
    return reply.error.empty() ? std::string("bad answer") : reply.error;
}

bool readString(const json& obj, const char* key, std::string& out) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

/// An optional text field: a string as it is, a number as its decimal text, else "".
std::string optionalText(const json& obj, const char* key) {
    const auto it = obj.find(key);
    if (it == obj.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    // Whole numbers only: 1200 becomes "1200", while 7.5, null and true end as "".
    if (it->is_number_integer())
        return std::to_string(it->get<long long>());
    return {};
}

bool readInteger(const json& obj, const char* key, long long& out) {
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_number_integer())
        return false;
    out = it->get<long long>();
    return true;
}

int clampToInt(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

/// One entry of the service: player id, place, display name and score are required.
bool readEntry(const json& obj, LeaderboardPage::Entry& e) {
    // Read wide first, so a place beyond int is clamped below instead of cut. On false, e may be
    // partly filled, so callers drop it.
    long long place = 0;
    if (!obj.is_object() || !readString(obj, "player_id", e.pfid) ||
        !readInteger(obj, "place", place) || !readString(obj, "display_name", e.displayName) ||
        !readInteger(obj, "score", e.score) || place < 0) {
        return false;
    }
    e.place = clampToInt(place);
    e.racerName = optionalText(obj, "racer_name");
    e.date = optionalText(obj, "date");
    // The service works the reaction out of the uploaded run; null when the run never pressed.
    const auto reaction = obj.find("reaction_time");
    // A missing, null, negative or infinite value leaves the text empty, and the entry still
    // counts. 0.254 becomes "0.25".
    if (reaction != obj.end() && reaction->is_number() &&
        std::isfinite(reaction->get<double>()) && reaction->get<double>() >= 0.0)
        e.reaction = engine::fixed(static_cast<float>(reaction->get<double>()), 2);
    return true;
}

/// Player ids travel in the request path: only plain characters are let through.
bool isPlainId(std::string_view id) {
    // A "/" or "?" in an id would change which path is asked for, so such an id fails, as do an
    // empty one and one over 128 characters.
    return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

std::string boardPath(int board) {
    return "/v1/leaderboards/" + std::to_string(board);
}

/// 128 bits from the system's entropy source: the device id signs this device in, so it must
/// not be guessable.
std::string newDeviceId() {
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    // getrandom can hand back fewer bytes than asked for, so the loop asks for the rest until 16
    // are there; a call broken off by a signal (EINTR) is repeated.
    while (filled < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Throws rather than falling back to a weaker source, which could give ids that can be
            // guessed.
            throw std::runtime_error("no system randomness for the device id");
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += HEX[b >> 4];
        id += HEX[b & 15];
    }
    return id;
}

}  // namespace

PlayFabManager::PlayFabManager() = default;

PlayFabManager::~PlayFabManager() {
    stopWorker();
}

void PlayFabManager::start() {
    instance = selfRef<PlayFabManager>();
}

void PlayFabManager::update() {
    deliverAnswers();
}

void PlayFabManager::onDestroy() {
    stopWorker();
}

// worker_ is kept after the stop, so a later request is dropped by post instead of starting a new
// thread. The destructor and onDestroy may both come here.
void PlayFabManager::stopWorker() {
    if (!worker_)
        return;
    // A request under way would hold the game's quit for its whole time-out.
    worker_->stop([client = client_] {
        if (client)
            client->cancel();
    });
}

// Also marks the address as set, so online does not read the stored one over it. Dropping client_
// makes the next request build one for the new address; jobs already queued keep the old client
// through their own pointer.
void PlayFabManager::setServiceUrl(std::string url) {
    serviceUrl_ = std::move(url);
    serviceUrlSet_ = true;
    client_.reset();
}

void PlayFabManager::deliverAnswers() {
    if (worker_)
        worker_->deliver();
}

int PlayFabManager::requestsOut() const {
    return worker_ ? static_cast<int>(worker_->pending()) : 0;
}

// Tells whether requests can be made and prepares for them: after true, worker_ and client_ exist,
// which request relies on without testing. Without a usable address neither is created here.
bool PlayFabManager::online() {
    if (!serviceUrlSet_) {
        // Read when first needed: the sign-in may start before this component's start().
        if (engine::PreferenceStore* prefs = services().prefs) {
            serviceUrl_ = prefs->getString(SERVICE_URL_KEY);
        }
        serviceUrlSet_ = true;
    }
    if (serviceUrl_.empty())
        return false;
    if (const std::string problem = ServiceUrl::problem(serviceUrl_); !problem.empty()) {
        if (engine::Log* log = services().log) {
            log->error("the leaderboard address \"{}\" cannot be used ({}): playing offline",
                       ServiceUrl::shortened(serviceUrl_), problem);
        }
        serviceUrl_.clear();  // offline for the rest of the run, logged once
        return false;
    }
    if (!worker_)
        worker_ = std::make_unique<OnlineWorker>();
    if (!client_)
        client_ = std::make_shared<ServiceClient>(serviceUrl_, timeouts_);
    return true;
}

// Each kind has its own count, so a rename does not make a page read outdated. If two page reads
// take tickets 4 and 5, the answer to 4 finds 5 in isNewest and is dropped.
std::uint64_t PlayFabManager::nextTicket(Kind kind) {
    return ++tickets_[kind];
}

bool PlayFabManager::isNewest(Kind kind, std::uint64_t ticket) const {
    return tickets_[kind] == ticket;
}

// Makes the id on first use and stores it, so later runs sign in as the same device. Without a
// preference store, each call gives a new id.
std::string PlayFabManager::deviceId() {
    engine::PreferenceStore* prefs = services().prefs;
    std::string id = prefs ? prefs->getString(DEVICE_ID_KEY) : std::string();
    if (id.empty()) {
        id = newDeviceId();
        if (prefs)
            prefs->setString(DEVICE_ID_KEY, id);
    }
    return id;
}

// Carries one request from the main thread to the worker and back. call runs on the worker, so it
// may use only what it captured by value; handler runs on the main thread and may use this,
// because self is tested just before. The client pointer is copied so the client lives until the
// job is done, even if setServiceUrl drops it.
void PlayFabManager::request(Call call, Handler handler) {
    const std::shared_ptr<ServiceClient> client = client_;
    const engine::Ref<PlayFabManager> self = selfRef<PlayFabManager>();
    worker_->post([client, call = std::move(call), handler = std::move(handler),
                   self]() -> OnlineWorker::Answer {
        ServiceClient::Reply reply;
        // A throw becomes a reply with an error text, so the handler still runs. If it went on to
        // OnlineWorker::run, no answer would come back and a routine waiting on the flags would
        // not wake.
        try {
            reply = call(*client);
        } catch (const std::exception& e) {
            reply = {};
            reply.error = e.what();
        }
        return [reply = std::move(reply), handler, self] {
            if (self)
                handler(reply);
        };
    });
}

void PlayFabManager::logFailure(std::string_view what, const ServiceClient::Reply& reply) const {
    // The reply's error names a status or a transport fault, never the token.
    if (engine::Log* log = services().log) {
        log->warn("online: {} failed: {}", what, reply.error.empty() ? "bad answer" : reply.error);
    }
}

void PlayFabManager::logRefusal(const ServiceClient::Reply& reply) const {
    const json answer = json::parse(reply.body, nullptr, false);
    std::string reason;
    if (!answer.is_object() || !readString(answer, "error", reason))
        reason = "no reason given";
    if (engine::Log* log = services().log)
        log->warn("online: the leaderboard refused the run: {}", reason);
}

// --- operations -------------------------------------------------------------------------------

void PlayFabManager::login() {
    loggedIn = false;
    loginError = false;
    if (!online()) {
        loginError = true;
        return;
    }
    const std::uint64_t ticket = nextTicket(LOGIN);
    const std::string body = json{{"device_id", deviceId()}}.dump();
    request([body](ServiceClient& c) { return c.post("/v1/login", body, ""); },
            [this, ticket](const ServiceClient::Reply& reply) {
                if (!isNewest(LOGIN, ticket))
                    return;
                const json answer = parseObject(reply);
                std::string id, name, token;
                // The three texts are needed, and the token may not be empty, since later requests
                // are sent with it. An empty display name is accepted.
                if (answer.is_discarded() || !readString(answer, "player_id", id) ||
                    !readString(answer, "display_name", name) ||
                    !readString(answer, "token", token) || token.empty()) {
                    logFailure("sign-in", reply);
                    loggedIn = false;
                    loginError = true;
                    return;
                }
                token_ = std::move(token);
                thisUserPlayFabId = std::move(id);
                thisUserDisplayName = std::move(name);
                loggedIn = true;
                loginError = false;
            });
}

// Nothing waits for the result, so there is no ticket and no flag, and a failure is only logged.
// The local sign-in state stays as it is.
void PlayFabManager::unlinkAccount() {
    if (!loggedIn || !online())
        return;
    const std::string path = "/v1/me/devices/" + deviceId();
    // Copied for the worker: a sign-in answered meanwhile may replace token_ on the main thread.
    // The operations below do the same.
    const std::string token = token_;
    request([path, token](ServiceClient& c) { return c.del(path, token); },
            [this](const ServiceClient::Reply& reply) {
                if (!reply.ok)
                    logFailure("unlinking the device", reply);
            });
}

// Changes thisUserDisplayName only when the service answers with a name, and then to that name
// rather than the one sent. A refusal leaves the old name and fills displayNameErrorText before
// the flag is raised.
void PlayFabManager::setUserDisplayName(const std::string& username) {
    displayNameSet = false;
    displayNameError = false;
    displayNameErrorText.clear();
    if (!loggedIn || !online()) {
        displayNameError = true;
        displayNameErrorText = NOT_SIGNED_IN;
        return;
    }
    const std::uint64_t ticket = nextTicket(RENAME);
    const std::string body = json{{"display_name", username}}.dump();
    const std::string token = token_;
    request([body, token](ServiceClient& c) { return c.put("/v1/me/display-name", body, token); },
            [this, ticket](const ServiceClient::Reply& reply) {
                if (!isNewest(RENAME, ticket))
                    return;
                const json answer = parseObject(reply);
                std::string name;
                if (answer.is_discarded() || !readString(answer, "display_name", name)) {
                    logFailure("renaming", reply);
                    displayNameErrorText = refusalText(reply);
                    displayNameError = true;
                    return;
                }
                thisUserDisplayName = std::move(name);
                displayNameSet = true;
            });
}

void PlayFabManager::addFriend(const std::string& pfid) {
    friendAdded = false;
    friendAddError = false;
    friendAddErrorText.clear();
    if (!loggedIn || !isPlainId(pfid) || !online()) {
        friendAddError = true;
        friendAddErrorText = loggedIn ? std::string(NO_SUCH_PLAYER) : std::string(NOT_SIGNED_IN);
        return;
    }
    const std::uint64_t ticket = nextTicket(FRIEND);
    const std::string body = json{{"player_id", pfid}}.dump();
    const std::string token = token_;
    request([body, token](ServiceClient& c) { return c.post("/v1/friends", body, token); },
            [this, ticket](const ServiceClient::Reply& reply) {
                if (!isNewest(FRIEND, ticket))
                    return;
                // A JSON object counts as done whatever it holds, even {}; no field of it is read.
                if (parseObject(reply).is_discarded()) {
                    logFailure("adding a friend", reply);
                    friendAddErrorText = refusalText(reply);
                    friendAddError = true;
                    return;
                }
                friendAdded = true;
            });
}

// Uploads a finished run. A package that does not decode, a missing sign-in or a missing address
// fails at once without a request. Otherwise the handler raises either leaderboardSent or
// leaderboardSendFailure, unless a newer upload has taken over.
void PlayFabManager::sendLeaderboard(const std::string& packagedData, const UploadRun& run) {
    leaderboardSendFailure = false;
    leaderboardSendRefused = false;
    leaderboardSent = false;
    const auto package = UploadPackage::decode(packagedData);
    if (!package) {
        // Nothing would ever answer a package the service cannot read: fail it here.
        if (engine::Log* log = services().log) {
            log->error("online: the upload package does not parse: {}", package.error());
        }
        leaderboardSendFailure = true;
        return;
    }
    if (!loggedIn) {
        leaderboardSendFailure = true;
        return;
    }
    selectedRaceEvent = package.value().raceEvent;
    if (!online()) {
        leaderboardSendFailure = true;
        return;
    }
    const std::uint64_t ticket = nextTicket(SEND);
    json envelope{{"package", packagedData}, {"sim_version", RACE_SIMULATION_VERSION}};
    // Left out when not given, so a run with lane 0 and no frames sends just the package and the
    // simulation version.
    if (run.lane > 0)
        envelope["lane"] = run.lane;
    if (!run.frames.empty())
        envelope["frames"] = run.frames;
    const std::string body = envelope.dump();
    const std::string token = token_;
    // Counts uploads still out, also those a newer one has overtaken, so the handler lowers it
    // before its ticket test.
    ++sendsOut_;
    request([body, token](ServiceClient& c) { return c.post("/v1/scores", body, token); },
            [this, ticket](const ServiceClient::Reply& reply) {
                --sendsOut_;
                if (!isNewest(SEND, ticket))
                    return;
                // A confirmation the service did not write as JSON is no confirmation.
                if (!parseObject(reply).is_discarded()) {
                    leaderboardSent = true;
                } else {
                    logFailure("the score upload", reply);
                    leaderboardSendFailure = true;
                    // Tells a refused run from a failed upload: status 422 sets both flags, while
                    // a lost connection or a 503 sets only leaderboardSendFailure.
                    leaderboardSendRefused = reply.status == HTTP_UNPROCESSABLE;
                    if (leaderboardSendRefused)
                        logRefusal(reply);
                }
            });
}

void PlayFabManager::getLeaderboard(int raceEvent, bool friendsOnly, int startPos, int maxEntries) {
    selectedRaceEvent = raceEvent;
    leaderboardLoaded = false;
    leaderboardGetError = false;
    if (!loggedIn || !online()) {
        leaderboardGetError = true;
        return;
    }
    const std::uint64_t ticket = nextTicket(PAGE);
    // Ten entries of board 2 from place 30 give "/v1/leaderboards/2?start=30&count=10&friends=0".
    // A negative start becomes 0, and a count of 0 or 500 becomes 1 or 100.
    const std::string path =
        boardPath(raceEvent) + "?start=" + std::to_string(std::max(0, startPos)) +
        "&count=" + std::to_string(std::clamp(maxEntries, 1, MAX_PAGE_ENTRIES)) +
        "&friends=" + (friendsOnly ? "1" : "0");
    const std::string token = token_;
    request([path, token](ServiceClient& c) { return c.get(path, token); },
            [this, ticket](const ServiceClient::Reply& reply) {
                if (!isNewest(PAGE, ticket))
                    return;
                const json answer = parseObject(reply);
                std::vector<LeaderboardPage::Entry> entries;
                // contains comes before the index, because reading a missing key of a const json
                // object is undefined.
                bool good = !answer.is_discarded() && answer.contains("entries") &&
                            answer["entries"].is_array();
                // One bad entry fails the whole page, so a page is not shown with places missing.
                // An empty list is good and gives an empty text.
                if (good) {
                    for (const json& item : answer["entries"]) {
                        LeaderboardPage::Entry e;
                        if (!readEntry(item, e)) {
                            good = false;
                            break;
                        }
                        entries.push_back(std::move(e));
                    }
                }
                if (!good) {
                    logFailure("reading a leaderboard page", reply);
                    leaderboardGetError = true;
                    return;
                }
                leaderboardString = LeaderboardPage::encode(entries);
                leaderboardLoaded = true;
            });
}

// Reads one player's entry into the user fields. leaderboardGetError also serves getLeaderboard,
// and this call clears it, so a page's result has to be read before calling, as retrieveWR does.
void PlayFabManager::getLeaderboardEntryInfo(int raceEvent, const std::string& pfid) {
    selectedRaceEvent = raceEvent;
    userLeaderboardInfoRetrieved = false;
    leaderboardGetError = false;
    if (!loggedIn || !isPlainId(pfid) || !online()) {
        leaderboardGetError = true;
        return;
    }
    const std::uint64_t ticket = nextTicket(ENTRY);
    const std::string path = boardPath(raceEvent) + "/entries/" + pfid;
    const std::string token = token_;
    request([path, token](ServiceClient& c) { return c.get(path, token); },
            [this, ticket](const ServiceClient::Reply& reply) {
                if (!isNewest(ENTRY, ticket))
                    return;
                const json answer = parseObject(reply);
                LeaderboardPage::Entry e;
                if (answer.is_discarded() || !readEntry(answer, e)) {
                    logFailure("reading a leaderboard entry", reply);
                    leaderboardGetError = true;
                    return;
                }
                userPlayFabId = std::move(e.pfid);
                userDisplayName = std::move(e.displayName);
                userPosition = e.place;
                userScore = clampToInt(e.score);
                userRacerName = std::move(e.racerName);
                userDate = std::move(e.date);
                // These two are not part of readEntry; when they are missing they become "" and
                // the read still succeeds.
                userRacerData = optionalText(answer, "racer_data");
                userTotalScore = optionalText(answer, "user_total_score");
                userLeaderboardInfoRetrieved = true;
            });
}

// Takes no board: it reads the one in selectedRaceEvent, which the caller must have set, as
// LeaderboardManager::init does.
void PlayFabManager::getThisUserLeaderboardInfo() {
    thisUserInfoRetrieved = false;
    thisUserInfoError = false;
    if (!loggedIn || !online()) {
        thisUserInfoError = true;
        return;
    }
    const std::uint64_t ticket = nextTicket(THIS_USER);
    const std::string path = boardPath(selectedRaceEvent) + "/me";
    const std::string token = token_;
    request([path, token](ServiceClient& c) { return c.get(path, token); },
            [this, ticket](const ServiceClient::Reply& reply) {
                if (!isNewest(THIS_USER, ticket))
                    return;
                const json answer = parseObject(reply);
                LeaderboardPage::Entry e;
                if (answer.is_discarded() || !readEntry(answer, e)) {
                    logFailure("reading the user's own entry", reply);
                    thisUserInfoError = true;
                    return;
                }
                thisUserPlayFabId = std::move(e.pfid);
                thisUserDisplayName = std::move(e.displayName);
                thisUserPosition = e.place;
                thisUserScore = clampToInt(e.score);
                thisUserInfoRetrieved = true;
            });
}

// Looks up the leader of a board; the result shows in userLeaderboardInfoRetrieved or
// leaderboardGetError. An older lookup is stopped first, as both would wait on the same flags.
void PlayFabManager::getWorldRecordInfo(int raceEvent) {
    selectedRaceEvent = raceEvent;
    stopRoutine(WORLD_RECORD_ROUTINE);
    if (!loggedIn || !online() || !isActiveAndEnabled()) {
        leaderboardGetError = true;
        return;
    }
    startRoutine(WORLD_RECORD_ROUTINE, retrieveWR(raceEvent));
}

// Works in two requests, because the page text carries no racer data: the first gives the leader's
// id, the second reads that player's full entry.
engine::Routine PlayFabManager::retrieveWR(int raceEvent) {
    leaderboardLoaded = false;
    getLeaderboard(raceEvent, false, 0, WORLD_RECORD_ENTRIES);
    co_await engine::until([this] { return leaderboardLoaded || leaderboardGetError; });
    if (leaderboardGetError)
        co_return;
    // The id is the text before the first "*": "p1*0*Ann" gives "p1". For an empty text find
    // returns npos, and substr gives an empty id.
    const std::string pfid = leaderboardString.substr(0, leaderboardString.find('*'));
    if (pfid.empty()) {
        // An empty board has no record to show.
        leaderboardGetError = true;
        co_return;
    }
    userLeaderboardInfoRetrieved = false;
    getLeaderboardEntryInfo(raceEvent, pfid);
    // Nothing follows the wait: on success the handler has filled the user fields by then, and
    // callers read the flags.
    co_await engine::until([this] { return userLeaderboardInfoRetrieved || leaderboardGetError; });
}

}  // namespace game
