/*
 * Turns best times into ranks by a threshold table and pays out what a new best earns. init must
 * run first to load the stored flags and bests; after that updateUnlocks compares each new best
 * with the rank held so far, then stores it. Ranks derive from the pb fields and the requirement
 * lists from the ranks, so a changed best needs updateRanks and then rebuildAllLists. The field
 * helpers map an event id to its named member, which lets the loops treat events alike.
 */
#include "game/progression/unlock_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/services.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/number_text.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/race/race_event.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"

namespace game {

namespace {

using UM = UnlockManager;

// Ranks 0 (NOOB) to 5 (SUPERNOVA) index the tables below directly; NONE is -1 and must be ruled
// out before a lookup.
constexpr int TIER_COUNT = 6;

/// [rank][event id]: the thresholds, event ids 60m, 100m, 200m, 400m.
constexpr float RANK_TIMES[TIER_COUNT][RACE_EVENT_COUNT] = {
    {UM::NOOB_TIME_60M, UM::NOOB_TIME_100M, UM::NOOB_TIME_200M, UM::NOOB_TIME_400M},
    {UM::AVERAGE_TIME_60M, UM::AVERAGE_TIME_100M, UM::AVERAGE_TIME_200M, UM::AVERAGE_TIME_400M},
    {UM::RIVAL_TIME_60M, UM::RIVAL_TIME_100M, UM::RIVAL_TIME_200M, UM::RIVAL_TIME_400M},
    {UM::STAR_TIME_60M, UM::STAR_TIME_100M, UM::STAR_TIME_200M, UM::STAR_TIME_400M},
    {UM::SUPERSTAR_TIME_60M, UM::SUPERSTAR_TIME_100M, UM::SUPERSTAR_TIME_200M,
     UM::SUPERSTAR_TIME_400M},
    {UM::SUPERNOVA_TIME_60M, UM::SUPERNOVA_TIME_100M, UM::SUPERNOVA_TIME_200M,
     UM::SUPERNOVA_TIME_400M},
};

constexpr std::string_view RANK_NAMES[TIER_COUNT] = {"菜鸟", "平均",     "对手",
                                                     "明星", "超级明星", "超新星"};

/// Colours of the tooltip and requirement texts, by rank.
constexpr std::string_view RANK_COLOURS[TIER_COUNT] = {"yellow", "green",  "blue",
                                                       "red",    "orange", "purple"};

/// Colours of the unlock window's rank line, by rank (the 60m NOOB is yellow instead).
constexpr std::string_view ACHIEVE_COLOURS[TIER_COUNT] = {"olive", "green",  "blue",
                                                          "red",   "orange", "magenta"};

/// The unlock window's next-rank line after reaching a tier below SUPERSTAR; the next tier's
/// threshold and "s</color>" follow.
constexpr std::string_view NEXT_RANK_PREFIXES[UM::SUPERSTAR] = {
    "下个排名: <color=green>平均 - ",
    "下个排名: <color=blue>对手 - ",
    "下个排名: <color=red>明星 - ",
    "下个排名: <color=orange>超级明星 - ",
};

/// The largest float: the user has no best time yet.
constexpr float NO_TIME_YET = std::numeric_limits<float>::max();

/// The events in the order their lists and ranks are rebuilt.
constexpr int LIST_ORDER[] = {RACE_EVENT_100M, RACE_EVENT_200M, RACE_EVENT_400M, RACE_EVENT_60M};

std::string f2(float seconds) {
    return engine::fixed(seconds, 2);
}

std::string rankAchieveLine(int raceEvent, int tier) {
    const std::string_view colour =
        (tier == UM::NOOB && raceEvent == RACE_EVENT_60M) ? "yellow" : ACHIEVE_COLOURS[tier];
    return "排名: <color=" + std::string(colour) + ">" + std::string(RANK_NAMES[tier]) +
           "</color> (" + std::string(eventName(raceEvent)) + ")";
}

std::string nextRankLine(int raceEvent, int tier) {
    // There is no tier above SUPERNOVA, so this must return before `tier + 1` is looked up.
    if (tier == UM::SUPERNOVA) {
        // The 200m's line ends with an ASCII "!", the others with a full-width one.
        return raceEvent == RACE_EVENT_200M ? "您已达到最高等级。难以置信!"
                                            : "您已达到最高等级。难以置信！";
    }
    std::string prefix;
    // The prefix table ends at STAR, so index 4 would lie past its end; SUPERSTAR gets its text
    // here.
    if (tier == UM::SUPERSTAR) {
        prefix = raceEvent == RACE_EVENT_100M ? "最终排名: <color=magenta>超新星 - "
                                              : "最终排名： <color=magenta>超新星 - ";
    } else {
        prefix = NEXT_RANK_PREFIXES[tier];
    }
    // For AVERAGE in the 100m the next tier is RIVAL, so the line ends in "11.00s</color>".
    return prefix + f2(UM::rankTime(raceEvent, tier + 1)) + "s</color>";
}

/// "排名 <color=green>平均 (24.00s)</color>  200m": reach `rank` in `raceEvent`.
std::string requirementText(int raceEvent, int rank) {
    return "排名 <color=" + std::string(RANK_COLOURS[rank]) + ">" + std::string(RANK_NAMES[rank]) +
           " (" + f2(UM::rankTime(raceEvent, rank)) + "s)</color>  " +
           std::string(eventName(raceEvent));
}

void setInteractable(const engine::Ref<engine::Button>& button, bool on) {
    // A button left unwired in the scene is skipped, so callers need no check of their own.
    if (button)
        button->interactable = on;
}

void setText(const engine::Ref<engine::Text>& text, const std::string& s) {
    if (text)
        text->text = s;
}

}  // namespace

float UnlockManager::rankTime(int raceEvent, int rank) {
    // Both indices are checked before the table is read, so NONE is a valid argument and gives 0.
    if (!isRaceEvent(raceEvent) || rank < NOOB || rank > SUPERNOVA)
        return 0.0f;
    return RANK_TIMES[rank][raceEvent];
}

int UnlockManager::rankOf(int raceEvent, float time) {
    if (!isRaceEvent(raceEvent))
        return NONE;
    // Thresholds fall as rank rises, so the search from the top meets the highest rank held first.
    // In the 100m, 11.5 fails 9.55, 9.75, 10 and 11 but is below 12, which gives AVERAGE. NaN
    // fails every comparison and ends as NONE.
    for (int rank = SUPERNOVA; rank >= NOOB; --rank) {
        if (time < RANK_TIMES[rank][raceEvent])
            return rank;
    }
    return NONE;
}

void UnlockManager::init(int charSlots) {
    // All three start open and the loop below closes those whose stored flag is 0. With no store
    // every flag reads as 0, so all three end locked.
    unlocked_200m = unlocked_400m = unlocked_60m = true;
    for (int raceEvent : {RACE_EVENT_200M, RACE_EVENT_400M, RACE_EVENT_60M}) {
        const int stored = prefs() ? prefs()->getInt(PrefKeys::unlockedEvent(raceEvent)) : 0;
        if (stored == 0) {
            *unlockedField(raceEvent) = false;
            setInteractable(*eventButton(raceEvent), false);
        }
    }

    // Must precede updateRanks: the pb fields start at 0, which rankOf would take for SUPERNOVA.
    // NO_TIME_YET is above every threshold and so gives NONE.
    for (int raceEvent : LIST_ORDER)
        *pbField(raceEvent) = gc ? gc->getUserPB(raceEvent) : NO_TIME_YET;

    updateRanks();
    rebuildAllLists();

    characterSlots = charSlots;
    setInteractable(newRacer, charSlots > 0);
}

void UnlockManager::updateUnlocks(int raceEvent, float time) {
    // NaN has to be stopped here: the comparison that ends the tier loop is false for it, so every
    // tier not yet held would be paid.
    if (!isRaceEvent(raceEvent) || std::isnan(time))
        return;

    // The texts describe this update only; if no new tier is reached they stay empty and blank the
    // window's texts below.
    unlockString.clear();
    rankAchieveString.clear();
    nextRankString.clear();
    std::string eventUnlocks;
    std::string slotUnlocks;

    // Taken before any payment and left alone during the loop, so every tier is measured against
    // the rank held before this time.
    const int currentRank = *rankField(raceEvent);
    // Climbs from the easiest tier and stops at the first one missed. A 100m time of 9.9 reaches
    // STAR (10) and stops at SUPERSTAR (9.75). Coming from AVERAGE it pays RIVAL and STAR, two
    // slots; coming from NONE it also pays NOOB and AVERAGE, three slots and the 200m if that is
    // still locked.
    for (int tier = NOOB; tier <= SUPERNOVA; ++tier) {
        if (rankTime(raceEvent, tier) < time)
            break;
        // Tiers up to the held rank are skipped so that their rewards are not paid again.
        if (tier <= currentRank)
            continue;

        // Both lines are overwritten at each paid tier, so the highest one reached is what the
        // window shows.
        rankAchieveString = rankAchieveLine(raceEvent, tier);
        nextRankString = nextRankLine(raceEvent, tier);
        // NOOB pays no slot. Each higher tier adds one line and one slot, so a jump over several
        // tiers pays for all of them.
        if (tier >= AVERAGE) {
            slotUnlocks += "+1 角色槽\n";
            unlockCharacterSlot();
        }
        // Each event can open at most one other, so `eventUnlocks` is assigned, not appended to.
        // The flag test keeps an event that is already open from being announced again.
        if (tier == NOOB && raceEvent == RACE_EVENT_100M && !unlocked_200m) {
            unlockEvent(RACE_EVENT_200M);
            eventUnlocks = "<color=purple>解锁: 200m</color>\n";
        } else if (tier == AVERAGE && raceEvent == RACE_EVENT_200M && !unlocked_400m) {
            unlockEvent(RACE_EVENT_400M);
            eventUnlocks = "<color=purple>解锁事件: 400m</color>\n";
        } else if (tier == RIVAL && raceEvent == RACE_EVENT_400M && !unlocked_60m) {
            unlockEvent(RACE_EVENT_60M);
            eventUnlocks = "<color=purple>解锁事件: 60m</color>\n";
        }
    }

    *pbField(raceEvent) = time;
    // The time was stored without comparing it to the old best, so the caller must pass only
    // improvements; a slower time would lower the rank. Ranks come first here because the lists
    // read them.
    updateRanks();
    rebuildAllLists();

    unlockString = eventUnlocks + slotUnlocks;
    setText(rankText, rankAchieveString);
    setText(nextRankText, nextRankString);
    setText(unlockText, unlockString);
    // A new rank alone does not open the window: a first NOOB in the 200m sets the rank texts but
    // unlocks nothing.
    if (!unlockString.empty() && !rankAchieveString.empty())
        show();
}

void UnlockManager::unlockCharacterSlot() {
    ++characterSlots;
    // A count still at or below 0 (slots overdrawn) is not written back.
    if (characterSlots > 0 && prefs())
        prefs()->setInt(PrefKeys::CHARACTER_SLOTS, characterSlots);
    setInteractable(newRacer, true);
}

// Does not check that a slot is left, so the count can go below 0. The caller should have one to
// spend; using the last one turns `newRacer` off.
void UnlockManager::fillCharacterSlot() {
    --characterSlots;
    if (prefs())
        prefs()->setInt(PrefKeys::CHARACTER_SLOTS, characterSlots);
    if (characterSlots <= 0)
        setInteractable(newRacer, false);
}

std::string UnlockManager::getCurrentRankString(int raceEvent) const {
    const int* rank = rankField(raceEvent);
    // Keeps NONE and unknown events away from the table lookups below.
    if (rank == nullptr || *rank < NOOB || *rank > SUPERNOVA)
        return "";
    std::string s = "排名: <color=" + std::string(RANK_COLOURS[*rank]) + ">" +
                    std::string(RANK_NAMES[*rank]) + "</color>";
    // SUPERNOVA gets one line only, since `next` would run past the tables.
    if (*rank < SUPERNOVA) {
        const int next = *rank + 1;
        s += "\n下个排名: <color=" + std::string(RANK_COLOURS[next]) + ">" +
             std::string(RANK_NAMES[next]) + " - " + f2(rankTime(raceEvent, next)) + "s</color>";
    }
    return s;
}

void UnlockManager::show() {
    if (UnlockWindow)
        UnlockWindow->setActive(true);
}

void UnlockManager::hide() {
    if (UnlockWindow)
        UnlockWindow->setActive(false);
}

// Reads only the pb fields, so it can be repeated freely, but it does not refresh the requirement
// lists.
void UnlockManager::updateRanks() {
    rank_100m = rankOf(RACE_EVENT_100M, pb_100m);
    rank_200m = rankOf(RACE_EVENT_200M, pb_200m);
    rank_400m = rankOf(RACE_EVENT_400M, pb_400m);
    rank_60m = rankOf(RACE_EVENT_60M, pb_60m);
}

void UnlockManager::initUnlockReqList(int raceEvent) {
    // Each locked event names the one rank of the event before it that opens it.
    switch (raceEvent) {
        case RACE_EVENT_200M:
            // Cleared before the test, so a rebuild never piles up entries and a met requirement
            // leaves the list empty.
            unlockReqList_200m.clear();
            if (rank_100m < NOOB)
                unlockReqList_200m.push_back(requirementText(RACE_EVENT_100M, NOOB));
            break;
        case RACE_EVENT_400M:
            unlockReqList_400m.clear();
            if (rank_200m < AVERAGE) {
                unlockReqList_400m.push_back(requirementText(RACE_EVENT_200M, AVERAGE));
            }
            break;
        case RACE_EVENT_60M:
            unlockReqList_60m.clear();
            if (rank_400m < RIVAL)
                unlockReqList_60m.push_back(requirementText(RACE_EVENT_400M, RIVAL));
            break;
        default:
            break;
    }
}

void UnlockManager::initUnlockReqList(std::string_view thingToUnlock) {
    // Other names are ignored and leave the list as it was.
    if (thingToUnlock != CHARACTER_SLOT)
        return;
    unlockReqList_characterSlot.clear();
    for (int raceEvent : LIST_ORDER) {
        // The slots of SUPERSTAR and SUPERNOVA are not listed.
        const int nextSlotTier = std::max(*rankField(raceEvent) + 1, static_cast<int>(AVERAGE));
        // NONE and NOOB both lead to AVERAGE, the first tier that pays a slot; AVERAGE leads to
        // RIVAL and RIVAL to STAR. From STAR upward the event adds no entry.
        if (nextSlotTier <= STAR) {
            unlockReqList_characterSlot.push_back(requirementText(raceEvent, nextSlotTier));
        }
    }
}

void UnlockManager::unlockEvent(int raceEvent) {
    bool* unlocked = unlockedField(raceEvent);
    // This also covers the button lookup below: every event that has a flag has a button, so that
    // pointer is not null.
    if (unlocked == nullptr)
        return;
    setInteractable(*eventButton(raceEvent), true);
    *unlocked = true;
    if (prefs())
        prefs()->setInt(PrefKeys::unlockedEvent(raceEvent), 1);
}

void UnlockManager::rebuildAllLists() {
    // The int overload handles the event lists and does nothing for the 100m; the string overload
    // below handles the slots.
    for (int raceEvent : LIST_ORDER)
        initUnlockReqList(raceEvent);
    initUnlockReqList(CHARACTER_SLOT);
}

engine::PreferenceStore* UnlockManager::prefs() const {
    // Can be null, so each user of the store tests it before reading or writing.
    return services().prefs;
}

float* UnlockManager::pbField(int raceEvent) {
    switch (raceEvent) {
        case RACE_EVENT_60M:
            return &pb_60m;
        case RACE_EVENT_100M:
            return &pb_100m;
        case RACE_EVENT_200M:
            return &pb_200m;
        case RACE_EVENT_400M:
            return &pb_400m;
        default:
            return nullptr;
    }
}

int* UnlockManager::rankField(int raceEvent) {
    // Casting const away is sound because this overload runs only on a non-const object; it keeps
    // the switch in one place.
    return const_cast<int*>(static_cast<const UnlockManager*>(this)->rankField(raceEvent));
}

const int* UnlockManager::rankField(int raceEvent) const {
    switch (raceEvent) {
        case RACE_EVENT_60M:
            return &rank_60m;
        case RACE_EVENT_100M:
            return &rank_100m;
        case RACE_EVENT_200M:
            return &rank_200m;
        case RACE_EVENT_400M:
            return &rank_400m;
        default:
            return nullptr;
    }
}

bool* UnlockManager::unlockedField(int raceEvent) {
    switch (raceEvent) {
        case RACE_EVENT_60M:
            return &unlocked_60m;
        case RACE_EVENT_200M:
            return &unlocked_200m;
        case RACE_EVENT_400M:
            return &unlocked_400m;
        default:
            return nullptr;  // 100m is always open
    }
}

// The result is null only for an unknown id, and callers dereference it unchecked, so the id must
// be known beforehand.
engine::Ref<engine::Button>* UnlockManager::eventButton(int raceEvent) {
    switch (raceEvent) {
        case RACE_EVENT_60M:
            return &eventSelect_60m;
        case RACE_EVENT_100M:
            return &eventSelect_100m;
        case RACE_EVENT_200M:
            return &eventSelect_200m;
        case RACE_EVENT_400M:
            return &eventSelect_400m;
        default:
            return nullptr;
    }
}

}  // namespace game
