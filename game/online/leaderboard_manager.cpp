/*
 * Drives the leaderboard screen by sending requests through the adapter and waiting, in routines,
 * on the result flags it sets. Choosing a board or page ends in init, which clears the rows, stops
 * older loads and starts two routines: one turns the page text into rows, the other reads the
 * user's own place and unlocks the jump to it. Request calls reset their flags before they queue,
 * so the wait after a call does not end on an older result. Refs are tested again after a wait,
 * since their objects can go while a routine is suspended.
 */
#include "game/online/leaderboard_manager.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/split.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/online/leaderboard_entry_button_controller.h"
#include "game/online/leaderboard_page.h"
#include "game/online/play_fab_manager.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_id_list.h"
#include "game/racer/racer_store.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"
#include "game/ui/tooltip_controller.h"

namespace game {
namespace {

/// Fields of one entry of the page text.
constexpr std::size_t ENTRY_FIELDS = 7;
/// Tries at a racer ID no stored racer uses yet (nine random digits rarely collide).
constexpr int ID_TRIES = 8;

void setActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj)
        obj->setActive(on);
}

// The whole text must be a number: "12" gives 12, while "", "12a" and a value too large for int
// give none.
std::optional<int> toInt(const std::string& s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<float> toFloat(const std::string& s) {
    // Without this test an empty text would pass the end check below: strtod reads nothing and
    // leaves end at the start, which is also the end.
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size())
        return std::nullopt;
    return static_cast<float>(v);
}

/// `name` without ":" (a racer ID is a field of the ":"-joined lists and records).
std::string withoutColons(std::string name) {
    std::erase(name, ':');
    return name;
}

}  // namespace

engine::Ref<PlayFabManager> LeaderboardManager::adapter() const {
    return gc ? gc->playFabManager : engine::Ref<PlayFabManager>();
}

void LeaderboardManager::onEnable() {
    // Every entry to the screen: global mode, no board chosen.
    setLeaderboardMode(GLOBAL);
    setEmpty();
    if (tooltipController)
        tooltipController->hide();
    if (const auto a = adapter(); a && displayNameInput)
        displayNameInput->setTextWithoutNotify(a->thisUserDisplayName);
}

void LeaderboardManager::notice(std::string text) {
    if (!tooltipController)
        return;
    tooltipController->setText(text);
    tooltipController->show(NOTICE_SECONDS);
}

void LeaderboardManager::renameUser() {
    if (!displayNameInput)
        return;
    startRoutine(RENAME_ROUTINE, renameRoutine(displayNameInput->text()));
}

// Takes the name by value, because the routine outlives the call and a reference to the caller's
// text could dangle after the wait.
engine::Routine LeaderboardManager::renameRoutine(std::string name) {
    const engine::Ref<PlayFabManager> a = adapter();
    if (!a)
        co_return;
    a->setUserDisplayName(name);
    co_await engine::until([a] { return !a || a->displayNameSet || a->displayNameError; });
    if (!a)
        co_return;
    if (a->displayNameSet) {
        notice(std::string(RENAMED_TEXT) + a->thisUserDisplayName);
        if (displayNameInput)
            displayNameInput->setTextWithoutNotify(a->thisUserDisplayName);
    } else {
        notice(std::string(RENAME_FAILED_TEXT) + a->displayNameErrorText);
    }
}

bool LeaderboardManager::canBefriend(const std::string& pfid) const {
    const auto a = adapter();
    return leaderboardMode == GLOBAL && a && a->loggedIn && pfid != a->thisUserPlayFabId;
}

engine::Routine LeaderboardManager::addFriend(engine::Ref<LeaderboardEntryButtonController> row) {
    const engine::Ref<PlayFabManager> a = adapter();
    if (!a || !row)
        co_return;
    // Copied before the wait: a new page may destroy the row meanwhile, and the notice still needs
    // the name.
    const std::string name = row->userName;
    a->addFriend(row->pfid);
    co_await engine::until([a] { return !a || a->friendAdded || a->friendAddError; });
    if (!a)
        co_return;
    if (a->friendAdded) {
        notice(std::string(FRIEND_ADDED_TEXT) + name);
        if (row)
            row->showBefriended();
    } else {
        notice(std::string(FRIEND_FAILED_TEXT) + a->friendAddErrorText);
    }
}

void LeaderboardManager::setLeaderboardMode(int mode) {
    leaderboardMode = mode;
    if (headerText) {
        headerText->text = std::string(mode == GLOBAL ? GLOBAL_HEADER : FRIENDS_HEADER);
    }
}

void LeaderboardManager::toggleLeaderboardMode() {
    setLeaderboardMode(leaderboardMode == GLOBAL ? FRIENDS : GLOBAL);
}

void LeaderboardManager::setEmpty() {
    // A load still under way would fill the emptied screen later.
    stopRoutine(PAGE_ROUTINE);
    stopRoutine(OWN_PLACE_ROUTINE);
    // The stopped page load can no longer unlock the buttons or hide the loading icon itself, so
    // it is done here.
    enableEventButtons();
    clearGrid();
    setActive(selectEventIndicator, true);
}

void LeaderboardManager::init(int raceEvent) {
    init(raceEvent, true);
}

// Clears what belongs to the old page, then starts the loads. With fromPageZero false, pageNum
// stays as the caller set it, which is how nextPage, prevPage and the rank jump pick a page.
void LeaderboardManager::init(int raceEvent, bool fromPageZero) {
    setActive(selectEventIndicator, false);
    // Holds until fillPage sets the real count; 10 passes nextPage's test, so paging on works
    // during a load.
    entriesOnPage = PAGE_SIZE;
    // getThisUserLeaderboardInfo takes no board and builds its path from this field, so it must be
    // set before ownPlaceRoutine runs.
    if (const auto a = adapter())
        a->selectedRaceEvent = raceEvent;
    selectedRaceEvent = raceEvent;
    // Locked because thisUserPosition may still belong to the board shown before; ownPlaceRoutine
    // unlocks it after reading the new place.
    if (yourRankButton)
        yourRankButton->interactable = false;
    clearGrid();
    if (fromPageZero)
        pageNum = 0;
    if (pageNumText)
        pageNumText->text = std::to_string(pageNum + 1);
    // One load at a time: the rows of an older one must not join the new page.
    stopRoutine(PAGE_ROUTINE);
    stopRoutine(OWN_PLACE_ROUTINE);
    // The page load starts first because it clears an old loginError, which would otherwise end
    // ownPlaceRoutine's wait for the sign-in.
    startRoutine(PAGE_ROUTINE, pageRoutine(raceEvent, pageNum));
    startRoutine(OWN_PLACE_ROUTINE, ownPlaceRoutine());
}

// Goes back to page 0 and picks up a mode changed by toggleLeaderboardMode since the last load.
void LeaderboardManager::refresh() {
    init(selectedRaceEvent, true);
}

void LeaderboardManager::nextPage() {
    if (entriesOnPage <= PAGE_SIZE - 1)
        return;
    ++pageNum;
    init(selectedRaceEvent, false);
}

void LeaderboardManager::prevPage() {
    if (pageNum <= 0)
        return;
    --pageNum;
    init(selectedRaceEvent, false);
}

void LeaderboardManager::getLeaderboardAroundThisUser() {
    const auto a = adapter();
    if (!a)
        return;
    // thisUserPosition counts from 0. Place 23 gives (23 + 10) / 10 - 1 = 2, the page of places 20
    // to 29; place 9 gives 19 / 10 - 1 = 0.
    pageNum = (a->thisUserPosition + PAGE_SIZE) / PAGE_SIZE - 1;
    init(a->selectedRaceEvent, false);
}

// Signs in if needed, asks the adapter for the page, then hands its text to fillPage. Once the
// event buttons are locked, the exits below unlock them again. After a failure the grid stays
// empty, as init cleared it.
engine::Routine LeaderboardManager::pageRoutine(int raceEvent, int page) {
    const engine::Ref<PlayFabManager> a = adapter();
    if (!a) {
        setActive(noConnectionIndicator, true);
        co_return;
    }
    a->leaderboardLoaded = false;
    setActive(noConnectionIndicator, false);
    disableEventButtons();
    if (!a->loggedIn && gc) {
        a->loginError = false;
        gc->startRoutine(gc->handleLogin(true, false));
        co_await engine::until([a] { return !a || a->loggedIn || a->loginError; });
    }
    if (!a || !a->loggedIn) {
        setActive(noConnectionIndicator, true);
        enableEventButtons();
        co_return;
    }
    // Page 3 asks for ten entries from place 30. The mode is read here, so a toggle during the
    // sign-in still counts.
    a->getLeaderboard(raceEvent, leaderboardMode != GLOBAL, page * PAGE_SIZE, PAGE_SIZE);
    co_await engine::until([a] { return !a || a->leaderboardLoaded || a->leaderboardGetError; });
    if (!a || a->leaderboardGetError) {
        setActive(noConnectionIndicator, true);
    } else {
        fillPage(raceEvent, a->leaderboardString);
        a->leaderboardLoaded = false;
    }
    enableEventButtons();
}

// Turns the page text into rows. On board 0, "p1*23*Ann*-105120*Rex*d*0.25:" splits into one entry
// and an empty last piece; the seven fields give place 23 and the time -105120 / -10000 = 10.512.
// An entry that cannot be read costs only its own row.
void LeaderboardManager::fillPage(int raceEvent, const std::string& page) {
    const std::vector<std::string> pieces = engine::split(page, ':');
    entriesOnPage = static_cast<int>(pieces.size());
    // Stops before the last piece, the empty text after the closing ":". Written as i + 1 because
    // size() - 1 would wrap to a huge number for an empty list.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::vector<std::string> f = engine::split(pieces[i], '*');
        const auto place = f.size() == ENTRY_FIELDS ? toInt(f[1]) : std::nullopt;
        auto score = f.size() == ENTRY_FIELDS ? toFloat(f[3]) : std::nullopt;
        if (!place || !score) {
            if (engine::Log* log = services().log)
                log->warn("leaderboard: entry {} skipped", i);
            continue;
        }
        if (LeaderboardPage::isTimeBoard(raceEvent))
            *score = *score / -10000.0f;
        // A stored 0 gets no row. On a time board it has become -0.0 here, which also compares
        // equal to 0.
        if (*score == 0.0f)
            continue;
        if (!entryTemplate || !grid)
            continue;
        // Counted from the live rows rather than from i, and before the copy is added, so skipped
        // entries leave no hole: if entry 1 was skipped, entry 2 takes index 1.
        const std::size_t index = rows().size();
        const auto row = scene().instantiate(entryTemplate, grid);
        if (const auto rect = row->getComponent<engine::RectTransform>()) {
            rect->setAnchoredPosition(rect->anchoredPosition() -
                                      glm::vec2(0.0f, rowSpacing * static_cast<float>(index)));
        }
        row->setActive(true);
        const auto entry = row->getComponent<LeaderboardEntryButtonController>();
        if (!entry)
            continue;
        entry->init(selfRef<LeaderboardManager>(), raceEvent, f[0], *place, f[2], *score, f[4],
                    f[5], f[6]);
        if (const auto pointer = row->getComponent<engine::PointerEvents>()) {
            pointer->onPointerEnter.addListener([entry](const engine::PointerEvent&) {
                if (entry)
                    entry->showTooltip();
            });
            pointer->onPointerExit.addListener([entry](const engine::PointerEvent&) {
                if (entry)
                    entry->hideTooltip();
            });
        }
        if (entry->button) {
            // A copied button keeps the template's listeners: the row's own goes on the copy.
            entry->button->onClick.addListener([entry] {
                if (entry)
                    entry->downloadRacer();
            });
        }
        if (entry->friendButton) {
            entry->friendButton->onClick.addListener([entry] {
                if (entry)
                    entry->addFriend();
            });
        }
    }
}

engine::Routine LeaderboardManager::ownPlaceRoutine() {
    const engine::Ref<PlayFabManager> a = adapter();
    if (!a)
        co_return;
    // A sign-in the page load started comes first.
    if (!a->loggedIn) {
        // loginError is raised when the sign-in fails, so this wait also ends without a
        // connection; the rank button then stays locked.
        co_await engine::until([a] { return !a || a->loggedIn || a->loginError; });
        if (!a || !a->loggedIn)
            co_return;
    }
    a->thisUserInfoRetrieved = false;
    a->getThisUserLeaderboardInfo();
    co_await engine::until([a] { return !a || a->thisUserInfoRetrieved || a->thisUserInfoError; });
    if (!a || !a->thisUserInfoRetrieved)
        co_return;
    if (yourRankNumText)
        yourRankNumText->text = "#" + std::to_string(a->thisUserPosition + 1);
    if (yourRankButton)
        yourRankButton->interactable = true;
}

// Fetches the entry into the adapter's user fields, then lets saveDownload build a racer from
// them. Those fields hold one entry at a time, so the row buttons are locked until the end, which
// success and failure share.
engine::Routine LeaderboardManager::downloadRacer(int raceEvent, std::string pfid) {
    setEntryButtonsEnabled(false);
    const engine::Ref<PlayFabManager> a = adapter();
    bool downloaded = false;
    if (a && gc) {
        a->userLeaderboardInfoRetrieved = false;
        a->getLeaderboardEntryInfo(raceEvent, pfid);
        co_await engine::until(
            [a] { return !a || a->userLeaderboardInfoRetrieved || a->leaderboardGetError; });
        downloaded = a && gc && a->userLeaderboardInfoRetrieved &&
                     saveDownload(raceEvent).has_value();
    }
    if (tooltipController) {
        tooltipController->setText(
            std::string(downloaded ? DOWNLOADED_TEXT : DOWNLOAD_FAILED_TEXT));
        tooltipController->show(DOWNLOADED_SECONDS);
    }
    setEntryButtonsEnabled(true);
}

// Works on the entry that getLeaderboardEntryInfo left in the adapter: builds a temporary racer
// under a new ID, saves it, then records it in the saved list and the download count. A failure
// before the save is done leaves list and count unchanged.
std::optional<std::string> LeaderboardManager::saveDownload(int raceEvent) {
    const auto a = adapter();
    engine::PreferenceStore* prefs = services().prefs;
    engine::Random* random = services().random;
    if (!a || !gc || !prefs || !random)
        return std::nullopt;

    // Each download is a new racer, even of the same entry.
    const std::string racerName = withoutColons(a->userRacerName);
    std::string id;
    for (int i = 0; i < ID_TRIES && (id.empty() || prefs->hasKey(id)); ++i) {
        id = PlayerAttributes::generateID(racerName, a->userDisplayName, *random);
    }
    RacerStore& store = gc->racerStore();
    const auto racer = store.loadRacer(id, raceEvent, DOWNLOAD_TAG, true, false);
    if (!racer)
        return std::nullopt;  // the store logged why
    // From here on the racer object exists in the scene, so the returns below destroy it first.
    const auto att = racer->getComponent<PlayerAttributes>();
    if (!att) {
        scene().destroy(racer);
        return std::nullopt;
    }
    // Only the downloaded event keeps its time.
    auto bests = std::make_shared<std::array<float, 4>>(
        att->personalBests ? *att->personalBests : std::array<float, 4>{-1, -1, -1, -1});
    // For event 2, {11.5, 23.1, 47.2, 51.0} becomes {-1, -1, 47.2, -1}. The array is a fresh copy,
    // so others holding the old personalBests pointer see no change.
    for (std::size_t e = 0; e < bests->size(); ++e) {
        if (static_cast<int>(e) != raceEvent)
            (*bests)[e] = -1.0f;
    }
    att->personalBests = bests;
    const bool saved = store.saveRacer(
        racer, raceEvent, {std::string(GlobalController::SAVED_RACER_MEMORY)}, false, false);
    scene().destroy(racer);
    if (!saved)
        return std::nullopt;

    // Listed only after the save succeeded, so a failed download adds no ID without a stored
    // racer.
    RacerIdList savedList(*prefs, GlobalController::SAVED_RACER_MEMORY);
    savedList.add(id);
    gc->savedRacerIDs = savedList.read();
    gc->downloadedGhosts += 1;
    prefs->setInt(PrefKeys::DOWNLOADED_GHOSTS, gc->downloadedGhosts);
    return id;
}

// Destroyed objects can stay under grid for a while; rows skips them, so a page filled right after
// this starts at index 0 again.
void LeaderboardManager::clearGrid() {
    for (const auto& row : rows())
        scene().destroy(row);
}

std::vector<engine::Ref<engine::GameObject>> LeaderboardManager::rows() const {
    std::vector<engine::Ref<engine::GameObject>> out;
    if (!grid)
        return out;
    for (const auto& child : grid->children()) {
        if (child && !child->destroyRequested())
            out.push_back(child);
    }
    return out;
}

void LeaderboardManager::setEntryButtonsEnabled(bool enabled) {
    for (const auto& row : rows()) {
        const auto entry = row->getComponent<LeaderboardEntryButtonController>();
        if (!entry || !entry->button)
            continue;
        // Score-board rows stay locked: they have no ghost.
        entry->button->interactable = enabled && LeaderboardPage::isTimeBoard(entry->raceEvent);
    }
}

// Pairs with enableEventButtons: pageRoutine calls that on its exits after locking, and setEmpty
// does it for a load it stops.
void LeaderboardManager::disableEventButtons() {
    setActive(loadingIcon, true);
    for (const auto& b : eventButtons) {
        if (b)
            b->interactable = false;
    }
}

void LeaderboardManager::enableEventButtons() {
    setActive(loadingIcon, false);
    for (const auto& b : eventButtons) {
        if (b)
            b->interactable = true;
    }
}

}  // namespace game
