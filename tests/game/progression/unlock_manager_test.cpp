/*
 * Checks how race times turn into ranks, opened events, character slots and the texts that
 * announce them. The fixture wires an UnlockManager to a small scene over an in-memory store, and
 * start() seeds the bests before calling init(). From there, updateUnlocks() takes a new time, and
 * the tests read the outcome from the manager's fields, the UI objects and the store. Two
 * comparisons run side by side: a time at or below a threshold reaches the tier and is paid for
 * it, while the rank held needs a time strictly below. The list and tooltip tests set the rank
 * fields directly and skip start-up.
 */
#include "game/progression/unlock_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/race/race_event.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"

namespace game {
namespace {

using engine::Ref;
using Strings = std::vector<std::string>;

// The largest float is slower than any threshold, so it ranks as NONE, and any ordinary time
// counts as an improvement on it.
constexpr float NO_TIME_YET = std::numeric_limits<float>::max();
// The line the unlock text gains for one paid slot. The newline belongs to it, so several slots
// are plain repetitions, as in repeat(SLOT, 5).
const std::string SLOT = "+1 角色槽\n";

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

/// A small scene: the unlock window with its three texts, the five setup-screen buttons, a
/// game controller for the user's bests, and the manager wired to them, on a store in memory.
class UnlockManagerTest : public ::testing::Test {
  protected:
    // Sets up the wiring but does not call init(), so a test can still put unlock flags in the
    // store before start() reads them.
    UnlockManagerTest() {
        // The world holds pointers to the fixture's own store and log, set before the first
        // component is created.
        world.services.prefs = &store;
        world.services.log = &log;
        auto& scene = world.scene;

        gc = scene.createObject("GlobalController")->addComponent<GlobalController>();
        window = scene.createObject("Unlock Window");
        // Starts hidden, so a shown window later proves that the manager opened it.
        window->setActive(false);
        rankText = scene.createObject("Rank Text", window)->addComponent<engine::Text>();
        nextRankText = scene.createObject("Next Rank Text", window)->addComponent<engine::Text>();
        unlockText = scene.createObject("Unlock Text", window)->addComponent<engine::Text>();
        // The buttons are indexed by race event, which lets the tests look one up with the same
        // number they pass to updateUnlocks().
        for (int e = 0; e < RACE_EVENT_COUNT; ++e) {
            buttons[e] = scene.createObject(std::string(eventName(e)) + " Button")
                             ->addComponent<engine::Button>();
        }
        newRacer = scene.createObject("New Racer Button")->addComponent<engine::Button>();

        um = scene.createObject("UnlockManager")->addComponent<UnlockManager>();
        // The references are filled in by hand and must all be set before start(), because init()
        // already switches the buttons.
        um->gc = gc;
        um->UnlockWindow = window;
        um->rankText = rankText;
        um->nextRankText = nextRankText;
        um->unlockText = unlockText;
        um->eventSelect_60m = buttons[RACE_EVENT_60M];
        um->eventSelect_100m = buttons[RACE_EVENT_100M];
        um->eventSelect_200m = buttons[RACE_EVENT_200M];
        um->eventSelect_400m = buttons[RACE_EVENT_400M];
        um->newRacer = newRacer;
    }

    /// Stores the user's bests (as the first run leaves them unless given) and starts up.
    void start(int charSlots = 1, float pb60 = NO_TIME_YET, float pb100 = NO_TIME_YET,
               float pb200 = NO_TIME_YET, float pb400 = NO_TIME_YET) {
        // The bests go into the store first because init() is given just the slot count and picks
        // the times up from there. Unlock flags are left as they are, so a test that calls start()
        // repeatedly has to clear them itself.
        store.setFloat(PrefKeys::userPB(RACE_EVENT_60M), pb60);
        store.setFloat(PrefKeys::userPB(RACE_EVENT_100M), pb100);
        store.setFloat(PrefKeys::userPB(RACE_EVENT_200M), pb200);
        store.setFloat(PrefKeys::userPB(RACE_EVENT_400M), pb400);
        // The count is stored as well as passed on. Cases that pay no slot rely on this: after
        // 16.0 s over 100m the store must still read 1.
        store.setInt(PrefKeys::CHARACTER_SLOTS, charSlots);
        um->init(charSlots);
    }

    // Reads the saved count, not the manager's field, because the two can differ: see the test
    // that fills the last slot.
    int storedSlots() const { return store.getInt(PrefKeys::CHARACTER_SLOTS); }
    bool windowShown() const { return window->activeSelf(); }

    // The store and the log are declared before the world that points to them. Members are
    // destroyed in reverse order, so the world goes first and its pointers stay valid for as long
    // as it lives.
    engine::PreferenceStore store = engine::PreferenceStore::inMemory();
    engine::Log log;
    engine::World world;
    Ref<GlobalController> gc;
    Ref<engine::GameObject> window;
    Ref<engine::Text> rankText, nextRankText, unlockText;
    Ref<engine::Button> buttons[RACE_EVENT_COUNT];
    Ref<engine::Button> newRacer;
    Ref<UnlockManager> um;
};

// --- ranks --------------------------------------------------------------------------------

TEST(UnlockManagerRanks, ARankNeedsATimeStrictlyBelowItsThreshold) {
    for (int e = 0; e < RACE_EVENT_COUNT; ++e) {
        // Expecting rank - 1 at the threshold itself relies on the ranks being consecutive and on
        // NONE sitting directly below NOOB.
        for (int rank = UnlockManager::NOOB; rank <= UnlockManager::SUPERNOVA; ++rank) {
            const float t = UnlockManager::rankTime(e, rank);
            // The nearest smaller float, so no value is left untested between the two sides. For
            // 100m, 12.0 still gives NOOB and the next float below it gives AVERAGE.
            const float justBelow = std::nextafter(t, 0.0f);
            EXPECT_EQ(UnlockManager::rankOf(e, t), rank - 1) << eventName(e) << " at " << t;
            EXPECT_EQ(UnlockManager::rankOf(e, justBelow), rank) << eventName(e) << " below " << t;
        }
        EXPECT_EQ(UnlockManager::rankOf(e, NO_TIME_YET), UnlockManager::NONE);
    }
    // Event numbers outside the table give NONE, even with a time that would beat each threshold.
    EXPECT_EQ(UnlockManager::rankOf(7, 1.0f), UnlockManager::NONE);
    EXPECT_EQ(UnlockManager::rankOf(-1, 1.0f), UnlockManager::NONE);
}

TEST(UnlockManagerRanks, ThresholdTable) {
    using UM = UnlockManager;
    // Rows are indexed by the rank itself and columns by the event, so NOOB must be 0 and the
    // events must keep the order 60m, 100m, 200m, 400m. Reordering either enum breaks this lookup.
    // Exact comparison works because both sides are meant to come from the same float literals.
    const float expected[6][4] = {
        // 60m, 100m, 200m, 400m
        {10.0f, 15.0f, 30.0f, 60.0f}, {7.5f, 12.0f, 24.0f, 52.0f},  {7.0f, 11.0f, 22.0f, 48.0f},
        {6.5f, 10.0f, 20.0f, 45.0f},  {6.35f, 9.75f, 19.5f, 43.5f}, {6.25f, 9.55f, 19.0f, 43.0f},
    };
    for (int rank = UM::NOOB; rank <= UM::SUPERNOVA; ++rank) {
        for (int e = 0; e < RACE_EVENT_COUNT; ++e) {
            EXPECT_EQ(UM::rankTime(e, rank), expected[rank][e]) << rank << " " << eventName(e);
        }
    }
    // The named constants must agree with the table: this one is row SUPERSTAR, column 60m.
    EXPECT_EQ(UM::SUPERSTAR_TIME_60M, 6.35f);
    EXPECT_EQ(UM::NOOB_TIME_100M, 15.0f);
}

// --- start-up -------------------------------------------------------------------------------

TEST_F(UnlockManagerTest, StartUpReadsTheUnlockFlagsAnyNonZeroValueUnlocks) {
    // The flags have to be stored before start(), since init() is what reads them.
    store.setInt(PrefKeys::unlockedEvent(RACE_EVENT_400M), 1);
    store.setInt(PrefKeys::unlockedEvent(RACE_EVENT_60M), -3);  // odd, but not 0: unlocked
    start();

    EXPECT_FALSE(um->unlocked_200m);
    EXPECT_TRUE(um->unlocked_400m);
    EXPECT_TRUE(um->unlocked_60m);
    EXPECT_FALSE(buttons[RACE_EVENT_200M]->interactable);
    EXPECT_TRUE(buttons[RACE_EVENT_400M]->interactable);
    EXPECT_TRUE(buttons[RACE_EVENT_60M]->interactable);
    // 100m has no flag set here and is open all the same: it is the event a new user starts with.
    EXPECT_TRUE(buttons[RACE_EVENT_100M]->interactable);
}

TEST_F(UnlockManagerTest, StartUpTakesTheSlotCountAndSetsTheNewRacerButton) {
    // Covers both sides of the button's rule: -1 and 0 leave it off, 1 and 3 turn it on. The count
    // itself is taken as given, without clamping the negative one.
    for (int slots : {-1, 0, 1, 3}) {
        start(slots);
        EXPECT_EQ(um->characterSlots, slots);
        EXPECT_EQ(newRacer->interactable, slots > 0) << slots;
    }
}

TEST_F(UnlockManagerTest, StartUpDerivesRanksAndListsFromTheStoredBests) {
    // Each time falls between two thresholds: 6.3 lies between 6.25 and 6.35, hence SUPERSTAR;
    // 11.5 between 11 and 12, and 23 between 22 and 24, hence AVERAGE twice.
    start(1, /*60m*/ 6.3f, /*100m*/ 11.5f, /*200m*/ 23.0f, /*400m*/ NO_TIME_YET);

    EXPECT_EQ(um->pb_100m, 11.5f);
    EXPECT_EQ(um->pb_400m, NO_TIME_YET);
    EXPECT_EQ(um->rank_100m, UnlockManager::AVERAGE);
    EXPECT_EQ(um->rank_200m, UnlockManager::AVERAGE);
    EXPECT_EQ(um->rank_400m, UnlockManager::NONE);
    EXPECT_EQ(um->rank_60m, UnlockManager::SUPERSTAR);
    // The lists follow the ranks, not the unlock flags: no flag is stored here, yet the 200m and
    // 400m lists are empty because the 100m and 200m ranks already meet their requirements.
    EXPECT_EQ(um->unlockReqList_200m, Strings{});
    EXPECT_EQ(um->unlockReqList_400m, Strings{});
    EXPECT_EQ(um->unlockReqList_60m, Strings{"排名 <color=blue>对手 (48.00s)</color>  400m"});
    // Each event contributes the next tier it has to reach. 400m has no rank yet and asks for
    // AVERAGE, while 60m at SUPERSTAR is past the last listed tier and adds no line.
    EXPECT_EQ(um->unlockReqList_characterSlot,
              (Strings{"排名 <color=blue>对手 (11.00s)</color>  100m",
                       "排名 <color=blue>对手 (22.00s)</color>  200m",
                       "排名 <color=green>平均 (52.00s)</color>  400m"}));
    // Start-up pays nothing and opens nothing.
    EXPECT_EQ(um->characterSlots, 1);
    EXPECT_FALSE(windowShown());
}

// --- a new best time ------------------------------------------------------------------------

struct FirstBestCase {
    // One row of the table below. The achieved text names the tier the time reaches, while
    // rankAfter is the rank held afterwards; they part when a time equals a threshold.
    int raceEvent;
    float time;
    const char* rankAchieve;
    std::string nextRank;
    std::string unlock;
    int rankAfter;
    int slotsAfter;  // from 1
};

// A first best is paid for all tiers up to the one it reaches, not just the highest. AVERAGE and
// each tier above it give one slot; NOOB gives none. For example, 9.7 s over 100m passes 12, 11,
// 10 and 9.75 but not 9.55, so four slots are added to the first one, making 5.
TEST_F(UnlockManagerTest, AFirstBestPaysEveryTierItReaches) {
    using UM = UnlockManager;
    // The texts are compared character by character and are not uniform across events. NOOB is
    // olive for 100m and 200m but yellow for 60m, the colon and exclamation mark are full-width in
    // some rows and ASCII in others, and 100m announces its unlock with a shorter label. Copying a
    // row to another event therefore needs care.
    const std::vector<FirstBestCase> cases = {
        {RACE_EVENT_100M, 11.5f, "排名: <color=green>平均</color> (100m)",
         "下个排名: <color=blue>对手 - 11.00s</color>", "<color=purple>解锁: 200m</color>\n" + SLOT,
         UM::AVERAGE, 2},
        {RACE_EVENT_100M, 9.5f, "排名: <color=magenta>超新星</color> (100m)",
         "您已达到最高等级。难以置信！", "<color=purple>解锁: 200m</color>\n" + repeat(SLOT, 5),
         UM::SUPERNOVA, 6},
        {RACE_EVENT_100M, 9.7f, "排名: <color=orange>超级明星</color> (100m)",
         "最终排名: <color=magenta>超新星 - 9.55s</color>",
         "<color=purple>解锁: 200m</color>\n" + repeat(SLOT, 4), UM::SUPERSTAR, 5},
        {RACE_EVENT_100M, 14.0f, "排名: <color=olive>菜鸟</color> (100m)",
         "下个排名: <color=green>平均 - 12.00s</color>", "<color=purple>解锁: 200m</color>\n",
         UM::NOOB, 1},
        {RACE_EVENT_200M, 28.0f, "排名: <color=olive>菜鸟</color> (200m)",
         "下个排名: <color=green>平均 - 24.00s</color>", "", UM::NOOB, 1},
        // 19.000 reaches SUPERNOVA (at or below) but holds SUPERSTAR (strictly below).
        {RACE_EVENT_200M, 19.0f, "排名: <color=magenta>超新星</color> (200m)",
         "您已达到最高等级。难以置信!", "<color=purple>解锁事件: 400m</color>\n" + repeat(SLOT, 5),
         UM::SUPERSTAR, 6},
        {RACE_EVENT_200M, 19.2f, "排名: <color=orange>超级明星</color> (200m)",
         "最终排名： <color=magenta>超新星 - 19.00s</color>",
         "<color=purple>解锁事件: 400m</color>\n" + repeat(SLOT, 4), UM::SUPERSTAR, 5},
        {RACE_EVENT_400M, 47.0f, "排名: <color=blue>对手</color> (400m)",
         "下个排名: <color=red>明星 - 45.00s</color>",
         "<color=purple>解锁事件: 60m</color>\n" + repeat(SLOT, 2), UM::RIVAL, 3},
        {RACE_EVENT_400M, 44.0f, "排名: <color=red>明星</color> (400m)",
         "下个排名: <color=orange>超级明星 - 43.50s</color>",
         "<color=purple>解锁事件: 60m</color>\n" + repeat(SLOT, 3), UM::STAR, 4},
        {RACE_EVENT_400M, 50.0f, "排名: <color=green>平均</color> (400m)",
         "下个排名: <color=blue>对手 - 48.00s</color>", SLOT, UM::AVERAGE, 2},
        {RACE_EVENT_60M, 9.0f, "排名: <color=yellow>菜鸟</color> (60m)",
         "下个排名: <color=green>平均 - 7.50s</color>", "", UM::NOOB, 1},
        {RACE_EVENT_60M, 6.3f, "排名: <color=orange>超级明星</color> (60m)",
         "最终排名： <color=magenta>超新星 - 6.25s</color>", repeat(SLOT, 4), UM::SUPERSTAR, 5},
        {RACE_EVENT_60M, 6.0f, "排名: <color=magenta>超新星</color> (60m)",
         "您已达到最高等级。难以置信！", repeat(SLOT, 5), UM::SUPERNOVA, 6},
        // Slower than NOOB: the best and the rank only.
        {RACE_EVENT_100M, 16.0f, "", "", "", UM::NONE, 1},
    };
    for (const FirstBestCase& c : cases) {
        SCOPED_TRACE(std::string(eventName(c.raceEvent)) + " " + std::to_string(c.time));
        // Unlock flags saved by the previous case would make the next one see its event as already
        // open and drop the unlock line.
        store.deleteAll();
        // Needed because the window check below also expects a closed window, and an earlier case
        // may have left it open.
        window->setActive(false);
        start(1);

        um->updateUnlocks(c.raceEvent, c.time);

        EXPECT_EQ(um->rankAchieveString, c.rankAchieve);
        EXPECT_EQ(um->nextRankString, c.nextRank);
        EXPECT_EQ(um->unlockString, c.unlock);
        EXPECT_EQ(rankText->text, c.rankAchieve);
        EXPECT_EQ(nextRankText->text, c.nextRank);
        EXPECT_EQ(unlockText->text, c.unlock);
        // A rank text alone does not open the window. 28.0 s over 200m fills the rank texts but
        // unlocks nothing, so the window stays closed.
        EXPECT_EQ(windowShown(), !c.unlock.empty());
        EXPECT_EQ(um->characterSlots, c.slotsAfter);
        EXPECT_EQ(storedSlots(), c.slotsAfter);
        EXPECT_EQ(newRacer->interactable, true);

        // Both arrays are laid out in event order so that the case's event number can index them.
        const int rankAfter[] = {um->rank_60m, um->rank_100m, um->rank_200m, um->rank_400m};
        const float pbAfter[] = {um->pb_60m, um->pb_100m, um->pb_200m, um->pb_400m};
        EXPECT_EQ(rankAfter[c.raceEvent], c.rankAfter);
        EXPECT_EQ(pbAfter[c.raceEvent], c.time);
    }
}

// The tier that opens an event differs: NOOB in 100m opens 200m, AVERAGE in 200m opens 400m, and
// RIVAL in 400m opens 60m. 60m comes last in the chain and opens nothing, even at SUPERNOVA speed.
TEST_F(UnlockManagerTest, ReachingTheUnlockingTierOpensTheNextEvent) {
    struct Case {
        int raceEvent;
        float time;
        int opened;  // -1: none
    };
    // 24.0 and 48.0 lie exactly on their thresholds and must open the event, though the rank held
    // would need a faster time. 24.1 and 48.1 are the near misses.
    const Case cases[] = {
        {RACE_EVENT_100M, 14.9f, RACE_EVENT_200M},
        {RACE_EVENT_100M, 15.1f, -1},
        {RACE_EVENT_200M, 24.0f, RACE_EVENT_400M},
        {RACE_EVENT_200M, 24.1f, -1},
        {RACE_EVENT_400M, 48.0f, RACE_EVENT_60M},
        {RACE_EVENT_400M, 48.1f, -1},
        {RACE_EVENT_60M, 6.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(eventName(c.raceEvent)) + " " + std::to_string(c.time));
        store.deleteAll();
        start(1);
        um->updateUnlocks(c.raceEvent, c.time);
        // The entry for 100m is a filler that keeps the indices aligned; the loop below skips that
        // event.
        const bool flags[] = {um->unlocked_60m, true, um->unlocked_200m, um->unlocked_400m};
        for (int e : {RACE_EVENT_200M, RACE_EVENT_400M, RACE_EVENT_60M}) {
            const bool open = e == c.opened;
            // Field, button and stored flag are checked together, so an unlock that is shown but
            // not saved would fail here.
            EXPECT_EQ(flags[e], open) << eventName(e);
            EXPECT_EQ(buttons[e]->interactable, open) << eventName(e);
            EXPECT_EQ(store.getInt(PrefKeys::unlockedEvent(e)), open ? 1 : 0) << eventName(e);
        }
    }
}

TEST_F(UnlockManagerTest, AnAlreadyOpenEventIsNotUnlockedAgain) {
    // With 200m open beforehand, 14.0 s reaches NOOB, whose sole reward is that event. The rank is
    // still announced, but there is nothing to unlock and the window stays closed.
    store.setInt(PrefKeys::unlockedEvent(RACE_EVENT_200M), 1);
    start(1);

    um->updateUnlocks(RACE_EVENT_100M, 14.0f);

    EXPECT_EQ(um->rankAchieveString, "排名: <color=olive>菜鸟</color> (100m)");
    EXPECT_EQ(um->unlockString, "");
    EXPECT_FALSE(windowShown());
}

TEST_F(UnlockManagerTest, ABestExactlyAtAThresholdPaysButTheRankNeedsBetter) {
    start(1);

    // 12.0 equals the AVERAGE threshold: the tier is announced and its slot paid, but the rank
    // held stays NOOB.
    um->updateUnlocks(RACE_EVENT_100M, 12.0f);
    EXPECT_EQ(um->rank_100m, UnlockManager::NOOB);
    EXPECT_EQ(um->characterSlots, 2);
    EXPECT_EQ(um->rankAchieveString, "排名: <color=green>平均</color> (100m)");

    // Closes the window so that the last check shows the second call opened it again.
    um->hide();
    // 11.9 is strictly below 12.0, so the rank moves from NOOB to AVERAGE and the count goes from
    // 2 to 3. The text holds just the slot line, as 200m was opened by the first call.
    um->updateUnlocks(RACE_EVENT_100M, 11.9f);
    EXPECT_EQ(um->rank_100m, UnlockManager::AVERAGE);
    EXPECT_EQ(um->characterSlots, 3);
    EXPECT_EQ(um->rankAchieveString, "排名: <color=green>平均</color> (100m)");
    EXPECT_EQ(um->unlockString, SLOT);
    EXPECT_TRUE(windowShown());
}

TEST_F(UnlockManagerTest, ABetterTimeInsideTheSameTierPaysNothing) {
    start(1);
    um->updateUnlocks(RACE_EVENT_100M, 11.5f);
    um->hide();

    // 11.2 beats 11.5 but not the 11.0 for RIVAL. The best is updated, and the texts of the
    // previous call are cleared instead of being left over.
    um->updateUnlocks(RACE_EVENT_100M, 11.2f);

    EXPECT_EQ(um->characterSlots, 2);
    EXPECT_EQ(um->pb_100m, 11.2f);
    EXPECT_EQ(um->rankAchieveString, "");
    EXPECT_EQ(um->nextRankString, "");
    EXPECT_EQ(um->unlockString, "");
    EXPECT_EQ(rankText->text, "");
    EXPECT_FALSE(windowShown());
}

TEST_F(UnlockManagerTest, AnUnknownEventOrANaNTimeChangesNothing) {
    start(1);
    um->updateUnlocks(RACE_EVENT_100M, 11.5f);
    um->updateUnlocks(7, 5.0f);
    um->updateUnlocks(-1, 5.0f);
    // Each comparison with NaN is false, so it can neither beat the best nor reach a tier.
    um->updateUnlocks(RACE_EVENT_100M, std::nanf(""));

    EXPECT_EQ(um->pb_100m, 11.5f);
    EXPECT_EQ(um->rank_100m, UnlockManager::AVERAGE);
    EXPECT_EQ(um->characterSlots, 2);
    // The text of the first call is still there, so rejected input leaves even the strings alone,
    // unlike a valid time that pays nothing, which empties them.
    EXPECT_EQ(um->rankAchieveString, "排名: <color=green>平均</color> (100m)");
}

TEST_F(UnlockManagerTest, WindowShowsAndHides) {
    um->show();
    EXPECT_TRUE(windowShown());
    um->hide();
    EXPECT_FALSE(windowShown());
}

// --- requirement lists ----------------------------------------------------------------------

TEST_F(UnlockManagerTest, NoBestsYetListEveryFirstRequirement) {
    start(1);
    EXPECT_EQ(um->unlockReqList_200m, Strings{"排名 <color=yellow>菜鸟 (15.00s)</color>  100m"});
    EXPECT_EQ(um->unlockReqList_400m, Strings{"排名 <color=green>平均 (24.00s)</color>  200m"});
    EXPECT_EQ(um->unlockReqList_60m, Strings{"排名 <color=blue>对手 (48.00s)</color>  400m"});
    // The order of the lines is 100m, 200m, 400m, 60m, which is not the order of the event
    // numbers.
    EXPECT_EQ(um->unlockReqList_characterSlot,
              (Strings{"排名 <color=green>平均 (12.00s)</color>  100m",
                       "排名 <color=green>平均 (24.00s)</color>  200m",
                       "排名 <color=green>平均 (52.00s)</color>  400m",
                       "排名 <color=green>平均 (7.50s)</color>  60m"}));
}

TEST_F(UnlockManagerTest, ListsFollowTheRanks) {
    using UM = UnlockManager;
    struct Case {
        int rank;  // given to every event
        bool req200, req400, req60;
        Strings slots;
    };
    // No slot line is listed from STAR upwards, although a first best at SUPERSTAR or SUPERNOVA
    // does pay further slots.
    const std::vector<Case> cases = {
        {UM::NOOB,
         false,
         true,
         true,
         {"排名 <color=green>平均 (12.00s)</color>  100m",
          "排名 <color=green>平均 (24.00s)</color>  200m",
          "排名 <color=green>平均 (52.00s)</color>  400m",
          "排名 <color=green>平均 (7.50s)</color>  60m"}},
        {UM::AVERAGE,
         false,
         false,
         true,
         {"排名 <color=blue>对手 (11.00s)</color>  100m",
          "排名 <color=blue>对手 (22.00s)</color>  200m",
          "排名 <color=blue>对手 (48.00s)</color>  400m",
          "排名 <color=blue>对手 (7.00s)</color>  60m"}},
        {UM::RIVAL,
         false,
         false,
         false,
         {"排名 <color=red>明星 (10.00s)</color>  100m",
          "排名 <color=red>明星 (20.00s)</color>  200m",
          "排名 <color=red>明星 (45.00s)</color>  400m",
          "排名 <color=red>明星 (6.50s)</color>  60m"}},
        {UM::STAR, false, false, false, {}},
        {UM::SUPERNOVA, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        // Ranks are assigned directly, without times or start-up, so each list depends on nothing
        // but the rank under test.
        um->rank_60m = um->rank_100m = um->rank_200m = um->rank_400m = c.rank;
        for (int e : {RACE_EVENT_100M, RACE_EVENT_200M, RACE_EVENT_400M, RACE_EVENT_60M}) {
            um->initUnlockReqList(e);
        }
        um->initUnlockReqList(UnlockManager::CHARACTER_SLOT);
        // The sizes are enough here; the wording of these three lists is pinned by the test
        // without any bests.
        EXPECT_EQ(um->unlockReqList_200m.size(), c.req200 ? 1u : 0u);
        EXPECT_EQ(um->unlockReqList_400m.size(), c.req400 ? 1u : 0u);
        EXPECT_EQ(um->unlockReqList_60m.size(), c.req60 ? 1u : 0u);
        EXPECT_EQ(um->unlockReqList_characterSlot, c.slots);
    }
    // Another argument leaves the slot list alone.
    um->rank_60m = um->rank_100m = um->rank_200m = um->rank_400m = UM::NONE;
    // The list is still empty from the SUPERNOVA case. With the ranks back at NONE a rebuild would
    // yield four lines, so an empty list proves that nothing was rebuilt.
    um->initUnlockReqList("Something Else");
    EXPECT_EQ(um->unlockReqList_characterSlot, Strings{});
}

TEST_F(UnlockManagerTest, The60mRequirementStaysWhile400mIsOnlyAverage) {
    start(1);
    // 50.0 passes the 52.0 for AVERAGE but not the 48.0 for RIVAL that 60m asks for, so the event
    // stays closed and its requirement stays listed.
    um->updateUnlocks(RACE_EVENT_400M, 50.0f);
    EXPECT_EQ(um->rank_400m, UnlockManager::AVERAGE);
    EXPECT_FALSE(um->unlocked_60m);
    EXPECT_EQ(um->unlockReqList_60m, Strings{"排名 <color=blue>对手 (48.00s)</color>  400m"});
}

// --- tooltip rank texts ---------------------------------------------------------------------

TEST_F(UnlockManagerTest, CurrentRankStringPerRank) {
    using UM = UnlockManager;
    struct Case {
        int raceEvent;
        int rank;
        const char* text;
    };
    // The tooltip has colors of its own: SUPERNOVA is purple here but magenta in the unlock
    // window, and NOOB is yellow for 100m, where the window uses olive.
    const Case cases[] = {
        {RACE_EVENT_100M, UM::NONE, ""},
        {RACE_EVENT_100M, UM::NOOB,
         "排名: <color=yellow>菜鸟</color>\n下个排名: <color=green>平均 - 12.00s</color>"},
        {RACE_EVENT_200M, UM::AVERAGE,
         "排名: <color=green>平均</color>\n下个排名: <color=blue>对手 - 22.00s</color>"},
        {RACE_EVENT_400M, UM::RIVAL,
         "排名: <color=blue>对手</color>\n下个排名: <color=red>明星 - 45.00s</color>"},
        {RACE_EVENT_60M, UM::STAR,
         "排名: <color=red>明星</color>\n下个排名: <color=orange>超级明星 - 6.35s</color>"},
        {RACE_EVENT_100M, UM::SUPERSTAR,
         "排名: <color=orange>超级明星</color>\n下个排名: <color=purple>超新星 - 9.55s</color>"},
        {RACE_EVENT_60M, UM::SUPERSTAR,
         "排名: <color=orange>超级明星</color>\n下个排名: <color=purple>超新星 - 6.25s</color>"},
        {RACE_EVENT_200M, UM::SUPERNOVA, "排名: <color=purple>超新星</color>"},
    };
    for (const Case& c : cases) {
        um->rank_60m = um->rank_100m = um->rank_200m = um->rank_400m = c.rank;
        EXPECT_EQ(um->getCurrentRankString(c.raceEvent), c.text)
            << eventName(c.raceEvent) << c.rank;
    }
    // 4 is one past the last event. The ranks are still SUPERNOVA from the last case, so the empty
    // text comes from the event number and not from a missing rank.
    EXPECT_EQ(um->getCurrentRankString(4), "");
    EXPECT_EQ(um->getCurrentRankString(-1), "");
}

// --- character slots ------------------------------------------------------------------------

TEST_F(UnlockManagerTest, FillingTheLastSlotStoresMinusOneAndUnlockingDoesNotStoreZero) {
    // Through the calls below the count in memory runs 0, -1, 0, 1 while the stored one runs 0,
    // -1, -1, 1: the step up to 0 is not written.
    start(0);
    EXPECT_FALSE(newRacer->interactable);

    um->fillCharacterSlot();
    EXPECT_EQ(um->characterSlots, -1);
    EXPECT_EQ(storedSlots(), -1);
    EXPECT_FALSE(newRacer->interactable);

    um->unlockCharacterSlot();
    EXPECT_EQ(um->characterSlots, 0);
    EXPECT_EQ(storedSlots(), -1);
    // Unlocking turns the button on even though the count is now 0, whereas start(0) leaves it
    // off.
    EXPECT_TRUE(newRacer->interactable);

    um->unlockCharacterSlot();
    EXPECT_EQ(storedSlots(), 1);
}

TEST_F(UnlockManagerTest, FillingASlotKeepsTheButtonWhileSlotsRemain) {
    start(2);
    um->fillCharacterSlot();
    EXPECT_EQ(storedSlots(), 1);
    EXPECT_TRUE(newRacer->interactable);
    // Going from 1 to 0 is written to the store and turns the button off; the step before it, from
    // 2 to 1, leaves the button on.
    um->fillCharacterSlot();
    EXPECT_EQ(storedSlots(), 0);
    EXPECT_FALSE(newRacer->interactable);
}

}  // namespace
}  // namespace game
