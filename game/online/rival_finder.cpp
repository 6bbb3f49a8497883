/*
 * Walks one routine from the player's own place to a ghost selected in the list: own entry, the
 * one-entry page above it, then a download unless a kept ghost still matches. Answers arrive as
 * flags on the shared PlayFabManager, so each request is followed by a wait on its success and
 * failure flags and a fresh check of the handle. The preference written after a download is what
 * keptRival() reads on a later search, sparing the last request. Every way out of the routine goes
 * through tell().
 */
#include "game/online/rival_finder.h"

#include <vector>

#include "engine/core/services.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/split.h"
#include "game/online/leaderboard_manager.h"
#include "game/online/play_fab_manager.h"
#include "game/racer/racer_id_list.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"
#include "game/ui/selection_button_script.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/setup_manager.h"

namespace game {
namespace {

/// Fields of a page text's entry: player id, place, display name, score, racer name, date.
constexpr std::size_t ENTRY_FIELDS = 6;

}  // namespace

void RivalFinder::findRival() {
    if (!gc)
        return;
    // A repeated press replaces the search under way; two at once would wait on the same flags and
    // result fields.
    stopRoutine(ROUTINE);
    startRoutine(ROUTINE, rivalRoutine(gc->selectedRaceEvent));
}

engine::Routine RivalFinder::rivalRoutine(int raceEvent) {
    const engine::Ref<PlayFabManager> a = gc ? gc->playFabManager : engine::Ref<PlayFabManager>();
    if (!a || !a->loggedIn) {
        tell(std::string(OFFLINE_TEXT));
        co_return;
    }
    // getThisUserLeaderboardInfo() takes no event and reads this field, so it must be set first.
    a->selectedRaceEvent = raceEvent;
    a->getThisUserLeaderboardInfo();
    // Testing the handle too ends the wait if the adapter goes away with its scene.
    co_await engine::until([a] { return !a || a->thisUserInfoRetrieved || a->thisUserInfoError; });
    if (!a || !a->thisUserInfoRetrieved) {
        tell(std::string(a && a->loggedIn ? NO_PLACE_TEXT : OFFLINE_TEXT));
        co_return;
    }
    // Places count from 0: place 4 asks for one entry at 3, place 0 has nobody above.
    if (a->thisUserPosition <= 0) {
        tell(std::string(FIRST_TEXT));
        co_return;
    }
    // The one entry at the place just above the user's.
    a->getLeaderboard(raceEvent, false, a->thisUserPosition - 1, 1);
    co_await engine::until([a] { return !a || a->leaderboardLoaded || a->leaderboardGetError; });
    // A failed read leaves the list empty, which the size check below turns into the failure
    // notice.
    const std::vector<std::string> fields =
        a && a->leaderboardLoaded ? engine::split(engine::split(a->leaderboardString, ':')[0], '*')
                                  : std::vector<std::string>();
    if (fields.size() < ENTRY_FIELDS) {
        tell(std::string(FAILED_TEXT));
        co_return;
    }
    // Player id plus score is the key, so a rival's new score causes a new download, while a
    // changed name or place does not.
    const std::string entry = fields[0] + "*" + fields[3];
    const std::string racerName = fields[4];
    std::optional<std::string> id = keptRival(raceEvent, entry);
    if (!id) {
        a->getLeaderboardEntryInfo(raceEvent, fields[0]);
        co_await engine::until(
            [a] { return !a || a->userLeaderboardInfoRetrieved || a->leaderboardGetError; });
        if (a && a->userLeaderboardInfoRetrieved && gc && gc->leaderboardManager)
            id = gc->leaderboardManager->saveDownload(raceEvent);
        if (!id) {
            tell(std::string(FAILED_TEXT));
            co_return;
        }
        if (engine::PreferenceStore* prefs = services().prefs)
            prefs->setString(PrefKeys::rival(raceEvent), entry + "*" + *id);
    }
    showGhosts(raceEvent);
    co_await engine::nextFrame();  // the list's earlier buttons go at the end of the frame
    if (const auto list = gc ? gc->ghostSelectButtonList : engine::Ref<SelectionListScript>())
        if (const auto button = list->getButtonScript(*id))
            button->toggle(true);
    tell(std::string(ADDED_TEXT) + racerName);
}

std::optional<std::string> RivalFinder::keptRival(int raceEvent, const std::string& entry) const {
    engine::PreferenceStore* prefs = services().prefs;
    if (!prefs)
        return std::nullopt;
    const std::string kept = prefs->getString(PrefKeys::rival(raceEvent));
    // The closing "*" keeps a score of -61 from matching a kept -612.
    if (!kept.starts_with(entry + "*"))
        return std::nullopt;
    // For "P7*-612*ab" the entry has 7 characters, so the id starts at 8: "ab".
    const std::string id = kept.substr(entry.size() + 1);
    if (!RacerIdList(*prefs, GlobalController::SAVED_RACER_MEMORY).contains(id))
        return std::nullopt;  // the player deleted that ghost since
    return id;
}

void RivalFinder::showGhosts(int raceEvent) {
    if (gc && gc->setupManager)
        gc->setupManager->toggleSelectionLists(raceEvent);
}

void RivalFinder::tell(std::string text) {
    // Copied before the move below, and kept even without a controller to show it.
    lastNotice = text;
    if (gc)
        gc->startRoutine(gc->showNotificationBlip(std::move(text), NOTICE_SECONDS));
}

void RivalFinder::remapRefs(const engine::RefRemap& remap) {
    remap.remap(gc);
}

}  // namespace game
