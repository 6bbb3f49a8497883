// GlobalController's online work: sending scores, keeping the ones that could not be sent,
// the world-record lookup, and wiring the adapter into the racer store.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "game/online/play_fab_manager.h"
#include "game/race/race_event.h"
#include "game/racer/racer_store.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"

namespace game {
namespace {

/// What a kept unsent score reads as when there is none.
constexpr std::string_view NO_UNSENT_SCORE = "NA";
/// The line shown when the service raced a sent run again and it did not hold: that run is
/// never sent again (the service's reason goes to the log).
constexpr std::string_view REFUSED_RUN_MESSAGE =
    "The leaderboard could not confirm this run, so it was not posted.";
constexpr float REFUSED_RUN_SECONDS = 4.0f;

/// Marks a package as on its way for as long as its sending routine lives.
class InFlight {
  public:
    InFlight(std::vector<std::string>& packages, const std::string& package)
        : packages_(packages),
          package_(package),
          owner_(std::find(packages.begin(), packages.end(), package) == packages.end()) {
        if (owner_)
            packages_.push_back(package_);
    }
    ~InFlight() {
        if (owner_)
            std::erase(packages_, package_);
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    /// False when the same package was already on its way.
    bool first() const { return owner_; }

  private:
    std::vector<std::string>& packages_;
    std::string package_;
    bool owner_;
};

/// Raised while an upload waits for its answer; lowered when it has read it or its routine
/// ends some other way.
class AwaitingAnswer {
  public:
    explicit AwaitingAnswer(bool& flag) : flag_(flag) { flag_ = true; }
    ~AwaitingAnswer() { flag_ = false; }
    AwaitingAnswer(const AwaitingAnswer&) = delete;
    AwaitingAnswer& operator=(const AwaitingAnswer&) = delete;

  private:
    bool& flag_;
};

}  // namespace

engine::Routine GlobalController::handleLeaderboardSend(std::string package, int raceEvent,
                                                        UploadRun run) {
    const InFlight inFlight(packagesInFlight_, package);
    if (!inFlight.first())
        co_return;
    const std::string key = PrefKeys::unsentScore(raceEvent);
    const std::string runKey = PrefKeys::unsentRun(raceEvent);
    const auto keep = [this, &key, &runKey, &package, &run] {
        prefs().setString(key, package);
        prefs().setString(runKey, run.encode());
    };
    const engine::Ref<PlayFabManager> adapter = playFabManager;
    if (!adapter) {
        keep();
        co_return;
    }
    if (!adapter->loggedIn) {
        adapter->loginError = false;
        startRoutine(handleLogin(true, false));
        co_await engine::until(
            [adapter] { return !adapter || adapter->loggedIn || adapter->loginError; });
        if (!adapter || !adapter->loggedIn) {
            keep();
            co_return;
        }
    }
    // The result flags are shared by every upload, so uploads go out one at a time, each once
    // the one before has read its answer: two side by side would both read the first answer,
    // and a failed one could lose its score.
    while (adapter && (uploadAwaitingAnswer_ || adapter->sendPending()))
        co_await engine::nextFrame();
    if (!adapter) {
        keep();
        co_return;
    }
    bool sent = false;
    bool refused = false;
    {
        const AwaitingAnswer awaiting(uploadAwaitingAnswer_);
        adapter->leaderboardSent = false;
        adapter->leaderboardSendFailure = false;
        adapter->sendLeaderboard(package, run);
        co_await engine::until([adapter] {
            return !adapter || adapter->leaderboardSent || adapter->leaderboardSendFailure;
        });
        sent = adapter && adapter->leaderboardSent;
        refused = adapter && adapter->leaderboardSendRefused;
    }
    if (sent || refused) {
        // Only this package is done: a newer one kept meanwhile still waits for its turn.
        if (prefs().getString(key) == package) {
            prefs().deleteKey(key);
            prefs().deleteKey(runKey);
        }
        if (refused)
            startRoutine(
                showNotificationBlip(std::string(REFUSED_RUN_MESSAGE), REFUSED_RUN_SECONDS));
    } else {
        keep();
    }
}

void GlobalController::sendUnsentScores() {
    for (int raceEvent = RACE_EVENT_60M; raceEvent <= RACE_EVENT_400M; ++raceEvent) {
        const std::string package =
            prefs().getString(PrefKeys::unsentScore(raceEvent), NO_UNSENT_SCORE);
        if (package != NO_UNSENT_SCORE && !package.empty()) {
            const UploadRun run =
                UploadRun::decode(prefs().getString(PrefKeys::unsentRun(raceEvent), ""));
            startRoutine(handleLeaderboardSend(package, raceEvent, run));
        }
    }
}

void GlobalController::getWorldRecordInfo(int raceEvent) {
    if (!playFabManager)
        return;
    playFabManager->userLeaderboardInfoRetrieved = false;
    playFabManager->getWorldRecordInfo(raceEvent);
}

void GlobalController::connectOnline() {
    const engine::Ref<GlobalController> self = selfRef<GlobalController>();
    racerStore_->setLeaderboardSend(
        [self](const std::string& package, int raceEvent, const UploadRun& run) {
            if (!self)
                return;
            if (!self->object().activeInHierarchy()) {
                // No routine can run here now: keep the score for the next sign-in.
                self->prefs().setString(PrefKeys::unsentScore(raceEvent), package);
                self->prefs().setString(PrefKeys::unsentRun(raceEvent), run.encode());
                return;
            }
            self->startRoutine(self->handleLeaderboardSend(package, raceEvent, run));
        });
    const engine::Ref<PlayFabManager> adapter = playFabManager;
    racerStore_->setDownloadedRacerData(
        [adapter] { return adapter ? adapter->userRacerData : std::string(); });
}

engine::Routine GlobalController::handleLogin(bool successMsg, bool failMsg) {
    if (!playFabManager)
        co_return;
    playFabManager->loggedIn = false;
    playFabManager->login();
    const engine::Ref<PlayFabManager> adapter = playFabManager;
    co_await engine::until(
        [adapter] { return !adapter || adapter->loggedIn || adapter->loginError; });
    if (!adapter)
        co_return;
    if (!adapter->loginError) {
        if (successMsg)
            startRoutine(showNotificationBlip("Logged in to Steam!", 4.0f));
        sendUnsentScores();
    } else if (failMsg) {
        startRoutine(showNotificationBlip(
            "Could not log in with Steam. Scores will be saved locally.", 4.0f));
    }
}

}  // namespace game
