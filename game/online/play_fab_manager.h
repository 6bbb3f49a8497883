#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "game/online/service_client.h"
#include "game/racer/upload_run.h"

namespace game {

class OnlineWorker;

/// The adapter to the online leaderboard service. Requests are fire-and-forget: an operation
/// starts a request and returns; the answer later sets a success or a failure flag and the
/// result fields, which the game's routines poll once per frame. The HTTP work runs on one
/// worker thread; answers are applied in update(), on the main thread, between frames.
/// Every request ends in its success or its failure flag within a bounded time; without a
/// service address every request fails at once.
/// One adapter per scene: its flags live on the component, so they end with the scene.
class PlayFabManager : public engine::Component {
  public:
    /// Preference key of the random device id the sign-in uses (written once).
    static constexpr std::string_view DEVICE_ID_KEY = "Online Device ID";
    /// Preference key of the service address used when none was set (setServiceUrl).
    static constexpr std::string_view SERVICE_URL_KEY = "Leaderboard URL";
    /// Entries a world-record lookup reads.
    static constexpr int WORLD_RECORD_ENTRIES = 1;

    PlayFabManager();
    ~PlayFabManager() override;

    /// Stores `instance`; takes the service address from the preference store when none
    /// was set.
    void start() override;
    /// Applies the answers that came back since the last frame.
    void update() override;
    /// Stops the worker; answers still out are dropped.
    void onDestroy() override;

    /// The service's address ("http://host:port"); empty: no service, every request fails
    /// at once. Set it before the scene's first frame (the sign-in starts then).
    void setServiceUrl(std::string url);
    const std::string& serviceUrl() const { return serviceUrl_; }
    /// Bounds of every later request (seconds).
    void setTimeouts(ServiceTimeouts timeouts) { timeouts_ = timeouts; }
    /// Applies the answers that came back now (update() does it every frame).
    void deliverAnswers();
    /// An upload has been started and has not been answered yet.
    bool sendPending() const { return sendsOut_ > 0; }
    /// Requests started and not yet answered.
    int requestsOut() const;

    // --- operations (each returns at once) ------------------------------------------------
    /// Signs in with this device's id: `loggedIn` and the thisUser identity, or `loginError`.
    void login();
    /// Removes the link between this device and the service account (no completion flag).
    void unlinkAccount();
    /// Renames the signed-in user on the service: `displayNameSet` (thisUserDisplayName is then
    /// the new name), or `displayNameError` with the reason in `displayNameErrorText`.
    void setUserDisplayName(const std::string& username);
    /// Adds player `pfid` to the signed-in user's friends: `friendAdded`, or `friendAddError`
    /// with the reason in `friendAddErrorText`.
    void addFriend(const std::string& pfid);
    /// Uploads an upload package with its run (the lane and frames the service races it again
    /// in) and this game's race simulation version: `leaderboardSent` or
    /// `leaderboardSendFailure`, and with the failure `leaderboardSendRefused` when the service
    /// refused the run itself (422: it does not hold, or another simulation version; sending
    /// it again would not change that). A package that does not parse, or no sign-in, fails at
    /// once.
    void sendLeaderboard(const std::string& packagedData, const UploadRun& run = {});
    /// Reads up to `maxEntries` entries from place `startPos` (0-based) of board `raceEvent`:
    /// `leaderboardString` and `leaderboardLoaded`, or `leaderboardGetError`.
    void getLeaderboard(int raceEvent, bool friendsOnly, int startPos, int maxEntries);
    /// Reads player `pfid`'s entry and racer data on board `raceEvent`: the user result fields
    /// and `userLeaderboardInfoRetrieved`, or `leaderboardGetError`.
    void getLeaderboardEntryInfo(int raceEvent, const std::string& pfid);
    /// Reads the signed-in user's own entry on board `selectedRaceEvent`: the thisUser
    /// fields and `thisUserInfoRetrieved`, or `thisUserInfoError`.
    void getThisUserLeaderboardInfo();
    /// The best entry of race event `raceEvent` into the user result fields
    /// (`userLeaderboardInfoRetrieved`, or `leaderboardGetError`).
    void getWorldRecordInfo(int raceEvent);

    // --- results --------------------------------------------------------------------------
    bool loggedIn = false;
    bool loginError = false;
    bool leaderboardSent = false;
    bool leaderboardSendFailure = false;
    bool leaderboardSendRefused = false;
    bool leaderboardLoaded = false;
    /// A leaderboard read failed (also the failure flag of an entry read).
    bool leaderboardGetError = false;
    /// The last page read: entries each followed by ":", fields separated by "*".
    std::string leaderboardString;
    /// An entry read finished; its results follow.
    bool userLeaderboardInfoRetrieved = false;
    std::string userPlayFabId;
    std::string userDisplayName;
    /// 0-based place.
    int userPosition = 0;
    /// The entry's score as stored: minus the time in seconds times 10000 on an event's board.
    int userScore = 0;
    /// Racer record, "&", paths-for-event record of the entry's player for the event.
    std::string userRacerData;
    std::string userRacerName;
    std::string userDate;
    std::string userTotalScore;
    bool displayNameSet = false;
    bool displayNameError = false;
    /// The service's reason (it words it for the player), or the transport's.
    std::string displayNameErrorText;
    bool friendAdded = false;
    bool friendAddError = false;
    std::string friendAddErrorText;
    /// The signed-in user's own entry was read; its results follow.
    bool thisUserInfoRetrieved = false;
    /// Reading the user's own entry failed (no entry yet, no service).
    bool thisUserInfoError = false;
    std::string thisUserPlayFabId;
    /// The signed-in user's display name; empty before a sign-in. Every new racer ID carries it.
    std::string thisUserDisplayName;
    /// 0-based place.
    int thisUserPosition = 0;
    int thisUserScore = 0;
    /// The leaderboard id of the last request.
    int selectedRaceEvent = 0;
    /// This adapter, set when the component starts; its own routines run on it.
    engine::Ref<PlayFabManager> instance;

  private:
    /// Joins the online worker, cutting short the request under way.
    void stopWorker();
    /// Which answer a completion belongs to: only the newest request of a kind may set
    /// that kind's results.
    enum Kind { LOGIN, SEND, PAGE, ENTRY, THIS_USER, RENAME, FRIEND, KIND_COUNT };

    engine::Routine retrieveWR(int raceEvent);
    /// Breaks off the request in flight and stops the worker.
    void shutDown();
    /// This device's id, made once and kept in the preference store.
    std::string deviceId();
    /// Whether requests can go out (a service address); makes the worker on first use.
    bool online();
    /// A new request of `kind`: its number, newer than every earlier one.
    std::uint64_t nextTicket(Kind kind);
    bool isNewest(Kind kind, std::uint64_t ticket) const;
    using Call = std::function<ServiceClient::Reply(ServiceClient&)>;
    using Handler = std::function<void(const ServiceClient::Reply&)>;
    /// Runs `call` on the worker; `handler` gets its reply on the main thread.
    void request(Call call, Handler handler);
    void logFailure(std::string_view what, const ServiceClient::Reply& reply) const;
    /// The service's reason for refusing a sent run, to the log.
    void logRefusal(const ServiceClient::Reply& reply) const;

    std::string serviceUrl_;
    bool serviceUrlSet_ = false;
    ServiceTimeouts timeouts_;
    /// The session token; never logged.
    std::string token_;
    std::uint64_t tickets_[KIND_COUNT] = {};
    int sendsOut_ = 0;
    /// Touched only by jobs on the worker thread (they run one at a time).
    std::shared_ptr<ServiceClient> client_;
    std::unique_ptr<OnlineWorker> worker_;
};

}  // namespace game
