/*
 * Stages finishes by hand in a running game session and checks what a crossing leaves in the race
 * state, the result sheet and the split display. The fixture wires the triggers to the scene's
 * stadium once, and setUpRace() must then reset the race before racers cross. A crossing is either
 * a direct call, such as addFinisher(), or a real one, where a racer is moved into a trigger and
 * physics reports it. The tests write the clock themselves through raceTime and raceTick, so the
 * expected times are known to the hundredth or the millisecond.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/online/play_fab_manager.h"
#include "game/race/checkpoint_controller.h"
#include "game/race/finish_line_controller.h"
#include "game/race/race_manager.h"
#include "game/race/race_triggers.h"
#include "game/race/splits_controller.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/scene/racer_factory.h"
#include "game/scene/stadium_builder.h"
#include "game/shell/global_controller.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

// Without a user record the sheet's header is this text directly followed by HEADER_END; with one,
// the blue record line stands between the two.
constexpr const char* NO_CONNECTION_HEADER =
    "100m 短跑决赛\n==========================\n<color=magenta>世界纪录:</color> <No connection!>";
constexpr const char* HEADER_END = "\n\n==========================\n\n最终";

/// The game scene with the finish, checkpoint and split components wired to its stadium, a
/// result sheet and a split display, and a race set up by hand as the race set-up leaves it.
class FinishTest : public test_support::SessionTest {
  protected:
    void SetUp() override {
        startGame();
        rm = gc().raceManager;
        auto& scene = session().world().scene;
        Stadium stadium;
        stadium.finishLine = scene.find("Finish Line");
        stadium.checkpoint = scene.find("Checkpoint");
        stadium.splitLines_100m = scene.find("Split Lines 100m");
        stadium.splitLines_200m = scene.find("Split Lines 200m");
        stadium.splitLines_400m = scene.find("Split Lines 400m");
        // After a fatal failure in SetUp, GoogleTest does not run the test body, so the tests can
        // use these objects unchecked.
        ASSERT_TRUE(stadium.finishLine && stadium.checkpoint && stadium.splitLines_100m);
        triggers = wireRaceTriggers(stadium, rm);
        rm->gc = gc().selfRef<GlobalController>();
        rm->cameraController = gc().cameraController;
        rm->resultsText = scene.createObject("Results")->addComponent<engine::Text>();
        // addFinisher() moves this object to where the player finished.
        rm->finishPlaceHolder = scene.createObject("Finish Place Holder");
        // The text sits on the object that is switched on and off, so one activeSelf() tells
        // whether the split is on show.
        triggers.splits->splitUI = scene.createObject("Split UI");
        triggers.splits->splitText = triggers.splits->splitUI->addComponent<engine::Text>();
    }

    GlobalController& gc() { return session().gc(); }

    /// A field racer tagged `tag` with best time `best` in the 100m.
    engine::Ref<engine::GameObject> racer(const char* tag, std::string name, float best = -1.0f) {
        auto r = gc().racerStore().factory().makeRacer(rm->RacersFieldParent);
        // The tag decides where a finish time comes from and how the line looks: the player's is
        // bold and blue, a bot's grey, a ghost's in a blue of its own.
        r->setTag(tag);
        auto att = r->getComponent<PlayerAttributes>();
        att->racerName = std::move(name);
        (*att->personalBests)[RACE_EVENT_100M] = best;
        return r;
    }

    /// The state the race set-up leaves, then the header routine, then the racers' first frame.
    void setUpRace(engine::Ref<engine::GameObject> player,
                   int viewMode = RaceManager::VIEW_MODE_LIVE) {
        rm->raceEvent = RACE_EVENT_100M;
        rm->raceEvent_string = "100m";
        rm->viewMode = viewMode;
        // Some tests set up several races on the same manager, so counts and flags of the race
        // before must go; a leftover racersFinished would shift the places on the next sheet.
        rm->raceTime = 0.0f;
        rm->raceTick = 0;
        rm->racersFinished = 0;
        rm->playerFinished = rm->racerPB = rm->userPB = rm->playerWR = false;
        // Overwrites userPB_time with the stored record, so a test that wants another value has to
        // assign it after this call.
        rm->userPB_time = gc().getUserPB(RACE_EVENT_100M);
        rm->player = player;
        triggers.finishLine->init();
        triggers.splits->init(RACE_EVENT_100M, player);
        triggers.checkpoint->player = player;
        // A replay gets no header. For a live race the routine has to be through after the single
        // frame below, because the tests read sheet() straight afterwards.
        if (viewMode == RaceManager::VIEW_MODE_LIVE)
            rm->startRoutine(rm->setResultSheetHeader());
        runFrames(1);
    }

    /// Puts `r` just before `trigger`, lets physics see it there, then inside it.
    void moveThrough(const engine::Ref<engine::GameObject>& r,
                     const engine::Ref<engine::GameObject>& trigger) {
        // Entering is a change from outside to inside, so physics needs one frame for each
        // position; this also takes out a racer still standing in the trigger from an earlier
        // crossing. With a trigger at z = 100 facing +z, the racer is put at 98 and then at 100.2.
        const glm::vec3 forward = trigger->transform().forward();
        const glm::vec3 at = trigger->transform().position();
        r->transform().setPosition(at - 2.0f * forward);
        runFrames(1);
        r->transform().setPosition(at + 0.2f * forward);
        runFrames(1);
    }

    const std::string sheet() const { return rm->resultSheet(); }

    engine::Ref<RaceManager> rm;
    // The triggers work on the same race manager as `rm`, so a raceTime or raceTick written there
    // is what the next crossing sees.
    RaceTriggers triggers;
};

TEST_F(FinishTest, HeaderWithoutConnectionAndTheUserRecordLine) {
    auto player = racer("Player", "Ann");
    setUpRace(player);
    EXPECT_EQ(sheet(), std::string(NO_CONNECTION_HEADER) + HEADER_END);
    // -1 and "NA" stand for a world record that is not known.
    EXPECT_FLOAT_EQ(rm->wr_time, -1.0f);
    EXPECT_EQ(rm->wr_name, "NA");
    // The adapter was asked to sign in and refused.
    EXPECT_TRUE(gc().playFabManager->loginError);

    // The header takes up the record in the next setUpRace() and prints it with three decimals,
    // 10.5 as 10.500.
    gc().setUserRecord(RACE_EVENT_100M, 10.5f, "Bea");
    setUpRace(player);
    EXPECT_EQ(sheet(), std::string(NO_CONNECTION_HEADER) +
                           "\n<color=blue>个人最好: 10.500</color> Bea" + HEADER_END);

    // Signed in but the record cannot be read: still no connection.
    gc().playFabManager->loggedIn = true;
    setUpRace(player);
    // The header begins the same whether signed in or not, so the selected event is checked as
    // well. The comparison below stops at the header's length because the user's record line
    // follows it.
    EXPECT_EQ(gc().playFabManager->selectedRaceEvent, RACE_EVENT_100M);
    EXPECT_EQ(sheet().substr(0, std::string(NO_CONNECTION_HEADER).size()), NO_CONNECTION_HEADER);
}

TEST_F(FinishTest, PlayerTimesBestsAndRecordTags) {
    struct Case {
        const char* what;
        float raceTime, best, userBest, worldRecord;
        float kept;  // the time recorded
        bool racerPB, userPB, playerWR;
        std::string tag;
    };
    const std::string pb = RaceManager::TAG_USER_BEST, wr = RaceManager::TAG_WORLD_RECORD;
    // The time is rounded first and then compared. 10.4567 becomes 10.457, under both bests. 9.58
    // equals the world record, which is enough to count, and its tag replaces that of the user's
    // best; 9.581 misses it. A first time of 30.0 is a best for the racer but not for the user,
    // whose best is 10.0. A world record of -1 cannot be reached.
    const Case cases[] = {
        {"no best yet, slow", 30.0f, -1.0f, 10.0f, -1.0f, 30.0f, true, false, false, ""},
        {"rounded to 1 ms", 10.4567f, 11.0f, 10.8f, -1.0f, 10.457f, true, true, false, pb},
        {"equal to the record", 9.58f, 11.0f, 10.0f, 9.58f, 9.58f, true, true, true, wr},
        {"1 ms above the record", 9.581f, 11.0f, 10.0f, 9.58f, 9.581f, true, true, false, pb},
        {"not a best", 10.0f, 9.0f, 9.0f, -1.0f, 10.0f, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto player = racer("Player", "Ann", c.best);
        auto att = player->getComponent<PlayerAttributes>();
        setUpRace(player);
        // A crossing without a best clears the tag; a best that is not the user's keeps it ("").
        if (!c.racerPB)
            att->resultTag = "stale";
        // These must come after setUpRace(), which loads the user's stored best and runs the
        // header routine that deals with the world record.
        rm->userPB_time = c.userBest;
        rm->wr_time = c.worldRecord;
        rm->raceTime = c.raceTime;
        rm->addFinisher(player);

        EXPECT_TRUE(rm->playerFinished);
        // Compared exactly: the rounded time has to be the very float that the literal gives.
        EXPECT_EQ(att->finishTime, c.kept);
        EXPECT_EQ(rm->racerPB, c.racerPB);
        EXPECT_EQ(rm->userPB, c.userPB);
        EXPECT_EQ(rm->playerWR, c.playerWR);
        EXPECT_EQ(att->resultTag, c.tag);
        // The stored best changes just when it was beaten or missing; in the last case 9.0 stays
        // although the run took 10.0.
        EXPECT_EQ((*att->personalBests)[RACE_EVENT_100M], c.racerPB ? c.kept : c.best);
        if (c.userPB) {
            EXPECT_EQ(rm->userPB_time, c.kept);
        }
        EXPECT_TRUE(player->getComponent<PlayerAnimationV2>()->finished);
        EXPECT_FALSE(player->getComponent<PlayerAnimationV2>()->marker->activeSelf());
        EXPECT_EQ(rm->finishPlaceHolder->transform().position(), player->transform().position());
        // Takes the player out so that the next case starts without it.
        session().world().scene.destroy(player);
    }
}

TEST_F(FinishTest, SheetLinesOfPlayerBotAndGhost) {
    auto player = racer("Player", "Ann", 12.0f);
    auto bot = racer("Bot", "Bo");
    auto ghost = racer("Ghost", "玩家", 9.87f);
    auto longName = racer("Bot", std::string(25, 'x'));
    setUpRace(player);
    // Kept so that the expected sheet is this header plus one line for each crossing.
    const std::string header = sheet();

    rm->raceTime = 10.4567f;
    rm->raceTick = 1046;
    rm->addFinisher(player);
    rm->raceTick = 1023;  // crossings are placed in the order they come, not by time
    rm->addFinisher(bot);
    rm->addFinisher(ghost);
    rm->addFinisher(longName);

    EXPECT_EQ(rm->racersFinished, 4);
    // A bot's time comes from the tick count at 100 ticks a second, 1023 giving 10.23, and not
    // from raceTime, which still says 10.4567.
    EXPECT_FLOAT_EQ(bot->getComponent<PlayerAttributes>()->finishTime, 10.23f);
    EXPECT_EQ(bot->getComponent<PlayerAttributes>()->pathLength, 1023);
    // A ghost finishes with its stored best, whatever the race clock says.
    EXPECT_FLOAT_EQ(ghost->getComponent<PlayerAttributes>()->finishTime, 9.87f);
    // Name, padding and time fill 24 characters. "Bo" and "10.23" leave 17. "玩家" counts as 2
    // characters, not as its 6 bytes, so with "9.87" it leaves 18. A name of 25 is over the width
    // and gets no padding.
    const std::string pad16(16, ' ');  // 24 - "Ann" - "10.46"
    EXPECT_EQ(sheet(), header + "\n <b><color=blue>1</color>  <color=blue>Ann</color>" + pad16 +
                           "10.46  " + RaceManager::TAG_USER_BEST + "</b>" +
                           "\n 2  <color=#666666>Bo</color>" + std::string(17, ' ') + "10.23  " +
                           "\n 3  <color=#5962ff>玩家</color>" + std::string(18, ' ') + "9.87  " +
                           "\n 4  <color=#666666>" + std::string(25, 'x') + "</color>10.23  ");
    // The racer keeps its line without the line break and the place.
    EXPECT_EQ(bot->getComponent<PlayerAttributes>()->resultString,
              "<color=#666666>Bo</color>" + std::string(17, ' ') + "10.23  ");
    // Half a second later every finisher is hidden (the pop routine ran on each).
    EXPECT_EQ(player->getComponent<PlayerAnimationV2>()->routineCount(), 1u);
}

TEST_F(FinishTest, ThePlayersLineShowsItsReactionToTheGunOrItsFalseStart) {
    struct Case {
        int firstPress;  // race tick of the first press; -1: none
        const char* shown;
    };
    // The recorded path has one entry a tick, so a first press at entry 23 is a reaction of 0.23
    // s, and one at entry 0 is a false start. With no press, the line ends in the tag of the
    // user's best.
    const Case cases[] = {{23, "  反应 0.23 s</b>"},
                          {0, "  <color=red>抢跑</color></b>"},
                          {-1, "个人最好</color></b>"}};
    for (const Case& c : cases) {
        auto player = racer("Player", "Ann", 12.0f);
        auto& att = *player->getComponent<PlayerAttributes>();
        // Gives the input paths their length; the press below is written into an existing entry.
        att.setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
        if (c.firstPress >= 0)
            (*att.leftInputPath)[static_cast<std::size_t>(c.firstPress)] = 1;
        setUpRace(player);
        rm->raceTime = 10.4567f;
        rm->raceTick = 1046;
        rm->addFinisher(player);
        const std::string s = sheet();
        // The player is the one finisher since the header was rewritten, so its line is the end of
        // the sheet.
        EXPECT_TRUE(s.ends_with(c.shown)) << s;
    }
}

TEST_F(FinishTest, ReplayWritesNoSheetAndKeepsBests) {
    auto player = racer("Ghost", "Ann", 9.0f);
    setUpRace(player);
    const std::string before = sheet();
    // Switched after a live set-up, so there is a header on the sheet that the crossing could have
    // added to.
    rm->viewMode = RaceManager::VIEW_MODE_REPLAY;
    // 8.5 beats the stored 9.0 and would be a best in a live race.
    rm->raceTime = 8.5f;
    rm->addFinisher(player);
    EXPECT_TRUE(rm->playerFinished);
    EXPECT_FALSE(rm->racerPB);
    EXPECT_EQ((*player->getComponent<PlayerAttributes>()->personalBests)[RACE_EVENT_100M], 9.0f);
    EXPECT_EQ(player->getComponent<PlayerAttributes>()->finishTime, -1.0f);
    EXPECT_EQ(sheet(), before);
}

TEST_F(FinishTest, FinishTriggerCountsOnlyChestsAfterThreeSecondsAndThePlayerAfterTheCheckpoint) {
    auto player = racer("Player", "Ann");
    auto bot = racer("Bot", "Bo");
    setUpRace(player);
    auto& finish = *triggers.finishLine;

    // Not a chest: a foot's collider.
    rm->raceTime = 5.0f;
    // Called directly to choose the collider. At 5 s the crossing is late enough, so the time is
    // not what refuses it.
    finish.onTriggerEnter(
        *player->findDescendant("footRight")->getComponent<engine::BoxCollider>());
    EXPECT_EQ(finish.finishers, 0);

    // Early crossings (the 400m starts on the line) are no finishes.
    rm->raceTime = 2.5f;
    moveThrough(bot, rm->finishLine);
    EXPECT_EQ(finish.finishers, 0);

    rm->raceTime = 10.0f;
    moveThrough(player, rm->finishLine);  // before the checkpoint
    EXPECT_EQ(finish.finishers, 0);
    EXPECT_FALSE(rm->playerFinished);

    // Passing the checkpoint makes the finish line active for the player; the same crossing that
    // was refused above then counts.
    moveThrough(player, triggers.checkpoint->gameObject());
    EXPECT_TRUE(finish.isActive);
    rm->raceTick = 1023;
    moveThrough(player, rm->finishLine);
    // The trigger and the race manager each keep a count, and both must show this one finish.
    EXPECT_EQ(finish.finishers, 1);
    EXPECT_TRUE(rm->playerFinished);
    EXPECT_EQ(rm->racersFinished, 1);

    // A racer leaving the trigger and crossing again gets no second place.
    moveThrough(player, rm->finishLine);
    EXPECT_EQ(rm->racersFinished, 1);
}

TEST_F(FinishTest, SplitShowsTheGapToTheLeader) {
    auto player = racer("Player", "Ann");
    auto bot = racer("Bot", "Bo");
    auto& sc = *triggers.splits;
    setUpRace(player);
    EXPECT_EQ(sc.splitName, "60m");
    EXPECT_TRUE(sc.splitLines_100m->activeSelf());
    EXPECT_FALSE(sc.splitLines_200m->activeSelf() || sc.splitLines_400m->activeSelf());
    EXPECT_FALSE(sc.splitUI->activeSelf());

    rm->raceTick = 700;
    moveThrough(bot, sc.splitLines_100m->child(4));  // lane 5's line, crossed for real
    EXPECT_TRUE(sc.first);
    // Splits are read from the tick count: 700 ticks are 7.0 s.
    EXPECT_FLOAT_EQ(sc.leaderSplit, 7.0f);
    // A bot in the lead is remembered but not shown; the display waits for the player.
    EXPECT_FALSE(sc.splitUI->activeSelf());
    rm->raceTick = 712;
    // 712 ticks are 7.12 s, which is 0.12 behind the bot's 7.00.
    sc.registerRacer(player);
    EXPECT_TRUE(sc.splitUI->activeSelf());
    EXPECT_EQ(sc.splitText->text, "60m: 7.12s (<color=#ffa8a8>+0.12</color>)");

    // The new set-up forgets the old leader. The player now comes first and has no gap to show,
    // and the bot behind it leaves the text alone.
    setUpRace(player);
    rm->raceTick = 700;
    sc.registerRacer(player);
    sc.registerRacer(bot);
    EXPECT_EQ(sc.splitText->text, "60m: 7.00s");

    // A 60m race has no split, so all three groups of lines are off; the 400m takes its split at
    // 200m.
    sc.init(RACE_EVENT_60M, player);
    EXPECT_FALSE(sc.splitLines_100m->activeSelf() || sc.splitLines_200m->activeSelf() ||
                 sc.splitLines_400m->activeSelf());
    sc.init(RACE_EVENT_400M, player);
    EXPECT_EQ(sc.splitName, "200m");
    EXPECT_TRUE(sc.splitLines_400m->activeSelf());
}

}  // namespace
}  // namespace game
