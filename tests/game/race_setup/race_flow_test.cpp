/*
 * Runs races through the game session and checks the race manager stage by stage: layout of field,
 * lanes and blocks, countdown, false starts, clock, finish, replay and quitting. Most tests build
 * back-end racers and hand them to startRace, which waits for the field to stand at STATUS_MARKS,
 * then step frames until a status or flag appears. Back-end racers outlive a race, while field
 * racers are copies that each set-up makes anew, so rm->racers must be read again after a restart.
 * At normal speed 60 frames and 100 race ticks make a second, which the frame limits and path
 * indexes rest on. Tests that need an exact moment set raceStatus, raceTick or raceTime by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/locomotion/bot_ai.h"
#include "game/locomotion/orientation_controller.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/timer_controller.h"
#include "game/ui/settings_manager.h"
#include "game/ui/tips_manager.h"
#include "tests/game/race_setup/race_fixture.h"

namespace game::race_test {
namespace {

// ---- set-up -----------------------------------------------------------------------------------

TEST_F(RaceTest, SetupClonesBackEndRacersIntoFieldRacersByRole) {
    // The player goes in first: the checks below rely on field racer i being the copy of back-end
    // racer i, so index 0 is the player and 1 to 3 are the bots.
    RacerList backEnd{playerBackEnd("Ada")};
    for (const auto& bot : botsBackEnd(3))
        backEnd.push_back(bot);
    startRace(backEnd, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);

    ASSERT_EQ(rm->racers.size(), 4u);
    EXPECT_EQ(rm->raceStatus, RaceManager::STATUS_MARKS);
    EXPECT_EQ(rm->racerCount, 4);
    EXPECT_EQ(rm->playerCount, 1);
    EXPECT_EQ(rm->botCount, 3);
    EXPECT_EQ(rm->ghostCount, 0);
    EXPECT_EQ(rm->raceEvent_string, "100m");
    for (std::size_t i = 0; i < backEnd.size(); ++i) {
        const auto& field = rm->racers[i];
        EXPECT_NE(field, backEnd[i]) << "field racers are copies";
        EXPECT_FALSE(backEnd[i]->activeSelf());
        EXPECT_TRUE(field->activeInHierarchy());
        EXPECT_EQ(field->parent(), rm->RacersFieldParent);
        const auto att = field->getComponent<PlayerAttributes>();
        const auto backAtt = backEnd[i]->getComponent<PlayerAttributes>();
        EXPECT_EQ(att->racerName, backAtt->racerName) << "the name survives the copy";
        EXPECT_EQ(att->lane, backAtt->lane) << "the back-end racer keeps the drawn lane";
        // Both sides are shared pointers, so this compares addresses. Equal values in two separate
        // arrays would fail, because a new best set in the race has to reach the back-end racer.
        EXPECT_EQ(att->personalBests, backAtt->personalBests) << "best times are shared";
        EXPECT_FALSE(att->isRacing);
        EXPECT_EQ(field->getComponent<PlayerAnimationV2>()->mode, PlayerAnimationV2::Set);
        // The timer controller is checked together with its links, since it must point at the
        // components of its own field racer and not at those of the back-end racer it was copied
        // from.
        const auto tc = field->getComponent<TimerController>();
        ASSERT_TRUE(tc) << "every field racer records its run";
        EXPECT_EQ(tc->attributes, att);
        EXPECT_EQ(tc->animation, field->getComponent<PlayerAnimationV2>());
        EXPECT_EQ(tc->oc, field->getComponent<OrientationController>());
    }
    EXPECT_EQ(rm->racers[0]->tag(), "Player");
    EXPECT_EQ(rm->player, rm->racers[0]);
    EXPECT_EQ(rm->playerLane, laneOf(rm->player));
    // With the player at index 0, the bot list has to equal the rest of the field in the same
    // order; the loop below and the live race test pair bots with racers by that order.
    EXPECT_EQ(rm->bots, RacerList(rm->racers.begin() + 1, rm->racers.end()));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rm->bots[static_cast<std::size_t>(k)]->tag(), "Bot");
        ASSERT_TRUE(rm->botAIs[static_cast<std::size_t>(k)]);
        EXPECT_FLOAT_EQ(rm->botAIs[static_cast<std::size_t>(k)]->difficulty, 0.65f)
            << "no best time yet: the 100m base difficulty";
    }
    EXPECT_FALSE(rm->cameraButton->activeSelf()) << "hidden in a live race";
    EXPECT_TRUE(rm->player->getComponent<PlayerAnimationV2>()->marker->activeSelf());
}

// Draws lanes for several field sizes, then starts again with the same back-end racers and
// newLanes false. The lanes can survive because set-up leaves the drawn lane on the back-end
// racer, from which the next field is copied.
TEST_F(RaceTest, LanesComeFromTheMiddleOutAndStayOnRestart) {
    struct Case {
        int racers;
        std::set<int> lanes;
    };
    // Lane 5 is filled first, then 4, then 6. Only the set of lanes is fixed for a field size, so
    // which racer gets which lane is not checked here.
    const Case cases[] = {
        {1, {5}},
        {2, {4, 5}},
        {3, {4, 5, 6}},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        RacerList backEnd{playerBackEnd()};
        for (const auto& bot : botsBackEnd(c.racers - 1))
            backEnd.push_back(bot);
        startRace(backEnd, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
        std::set<int> lanes;
        // Kept as a vector in racer order, unlike the set above, so that two racers swapping lanes
        // on the restart would be noticed.
        std::vector<int> before;
        for (const auto& racer : rm->racers) {
            lanes.insert(laneOf(racer));
            before.push_back(laneOf(racer));
        }
        EXPECT_EQ(lanes, c.lanes) << c.racers << " racers";
        // Strictly less, so this catches a lane given to two racers as well as a wrong order.
        for (std::size_t i = 1; i < rm->racers_laneOrder.size(); ++i)
            EXPECT_LT(laneOf(rm->racers_laneOrder[i - 1]), laneOf(rm->racers_laneOrder[i]));

        startRace(backEnd, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, false);
        std::vector<int> after;
        for (const auto& racer : rm->racers)
            after.push_back(laneOf(racer));
        EXPECT_EQ(after, before) << "a restart keeps every lane";
    }
}

// The player and eight bots make nine racers for eight lanes. The list is cut from its end, so the
// player at the front keeps a place and seven of the bots run.
TEST_F(RaceTest, MoreThanEightRacersLeaveTheLastOnesOut) {
    RacerList backEnd{playerBackEnd()};
    for (const auto& bot : botsBackEnd(8))
        backEnd.push_back(bot);
    // setupRace is called directly here, without the screen flow, so the test itself clears the
    // old field first and stores the returned one in gc().racers.
    gc().clearListAndObjects(gc().racers);
    gc().racers =
        rm->setupRace(backEnd, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    EXPECT_EQ(rm->racers.size(), 8u);
    EXPECT_EQ(rm->botCount, 7);
    std::set<int> lanes;
    for (const auto& racer : rm->racers)
        lanes.insert(laneOf(racer));
    EXPECT_EQ(lanes.size(), 8u) << "every lane used once";
    EXPECT_TRUE(backEnd[8]->getComponent<PlayerAttributes>()->lane == 0) << "the ninth not placed";
}

// Both events run in one test on purpose: the 200m set-up follows a 60m race and has to put away
// that race's blocks as well as place its own.
TEST_F(RaceTest, RacersAndBlocksStandAtTheirLaneOfTheEvent) {
    for (int event : {RaceManager::RACE_EVENT_60M, RaceManager::RACE_EVENT_200M}) {
        RacerList backEnd{playerBackEnd()};
        for (const auto& bot : botsBackEnd(2))
            backEnd.push_back(bot);
        startRace(backEnd, event, RaceManager::VIEW_MODE_LIVE, true);
        int activeBlocks = 0;
        // Blocks of all four events are counted, not just the current ones. If the 60m blocks were
        // still standing in the 200m pass, the count would be 6 instead of 3.
        for (const auto& blocks : {rm->startingBlocks_60m, rm->startingBlocks_100m,
                                   rm->startingBlocks_200m, rm->startingBlocks_400m}) {
            for (const auto& block : blocks)
                activeBlocks += block->activeSelf() ? 1 : 0;
        }
        EXPECT_EQ(activeBlocks, 3) << "only the occupied lanes' blocks stand";
        for (const auto& racer : rm->racers) {
            const int lane = laneOf(racer);
            // Lanes count from 1 and the arrays from 0, so lane 5 uses index 4. A racer without a
            // lane has 0 and would index out of range.
            const auto& line = rm->startingLines_current[static_cast<std::size_t>(lane - 1)];
            const auto& block = rm->startingBlocks_current[static_cast<std::size_t>(lane - 1)];
            EXPECT_TRUE(block->activeSelf());
            // A racer stands 0.13 behind its line, against the line's forward direction, and is
            // raised by lane to the power 0.3: 1.0 for lane 1, about 1.87 for lane 8.
            const glm::vec3 expected = line->transform().position() -
                                       0.13f * line->transform().forward() +
                                       std::pow(static_cast<float>(lane), 0.3f) * engine::VEC_UP;
            const glm::vec3 at = racer->transform().position();
            EXPECT_NEAR(at.x, expected.x, 1e-3f);
            EXPECT_NEAR(at.z, expected.z, 1e-3f);
            EXPECT_NEAR(at.y, expected.y, 1e-3f);
        }
    }
}

// Lanes are set by hand and newLanes is false, so the order is known: racers 0, 1, 2 hold lanes 7,
// 2, 4. List order and lane order differ, which tells playerIndex apart from focusIndex.
TEST_F(RaceTest, ReplayWatchesTheUsersRacerAtFourfoldSpeed) {
    RacerList backEnd = botsBackEnd(3);
    for (const auto& racer : backEnd)
        racer->setTag("Ghost (Back End)");
    backEnd[0]->getComponent<PlayerAttributes>()->lane = 7;
    backEnd[1]->getComponent<PlayerAttributes>()->lane = 2;
    backEnd[2]->getComponent<PlayerAttributes>()->lane = 4;
    gc().playerIndex = 2;
    startRace(backEnd, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_REPLAY, false);

    EXPECT_EQ(rm->ghostCount, 3);
    EXPECT_EQ(rm->player, rm->racers[2]);
    EXPECT_EQ(rm->focusIndex, 1) << "lane 4 is the second of lanes 2, 4, 7";
    EXPECT_FLOAT_EQ(scene().time().timeScale(), 4.0f);
    EXPECT_TRUE(rm->cameraButton->activeSelf());
    EXPECT_EQ(laneOf(rm->racers[0]), 7) << "a replay keeps the lanes it brought";

    // The right key walks the camera to the next lane, from the last lane back to the first.
    rm->focusIndex = 2;
    // The focus was just put on index 2, the last of three, so a single press to the right has to
    // wrap round to 0. Input must be allowed before the key is pressed.
    gc().allowInput = true;
    pressKey(gc().settingsManager->controlsRight);
    EXPECT_EQ(rm->focusIndex, 0);
    EXPECT_EQ(gc().cameraController->referenceObject, rm->racers_laneOrder[0]);

    // Twice as fast from the set command, real speed from the start.
    ASSERT_TRUE(runUntil([this] { return rm->raceStatus == RaceManager::STATUS_SET; }, 600));
    runFrames(1);
    EXPECT_FLOAT_EQ(scene().time().timeScale(), 2.0f);
    ASSERT_TRUE(runUntil([this] { return rm->raceStatus == RaceManager::STATUS_GO; }, 600));
    runFrames(1);
    EXPECT_FLOAT_EQ(scene().time().timeScale(), 1.0f);
    for (const auto& ghost : rm->ghosts)
        EXPECT_TRUE(ghost->getComponent<PlayerAttributes>()->isRacing);
}

// ---- the race ---------------------------------------------------------------------------------

TEST_F(RaceTest, LiveRaceCountsDownToTheStartAndTheBotsFinish) {
    // Follows one live race from countdown to finish with nothing forced, so it also covers the
    // timing between the countdown, the race status and the runners.
    RacerList backEnd{playerBackEnd()};
    for (const auto& bot : botsBackEnd(3))
        backEnd.push_back(bot);
    startRace(backEnd, RaceManager::RACE_EVENT_60M, RaceManager::VIEW_MODE_LIVE, true);

    // startRace notes this time before it begins the countdown, so the frames spent on set-up
    // count towards the 3 s to the set command and the 5 s to the start.
    const float t0 = countdownStart;
    ASSERT_TRUE(runUntil([this] { return countdown->state == CountdownController::SET; }, 600));
    EXPECT_NEAR(scene().time().timeSinceSceneStart() - t0, 3.0f, 0.1f);
    ASSERT_TRUE(runUntil([this] { return rm->raceStatus == RaceManager::STATUS_SET; }, 10));
    runFrames(1);  // the next physics step raises the hips
    for (const auto& racer : rm->racers)
        EXPECT_TRUE(racer->getComponent<PlayerAnimationV2>()->upInSet);

    ASSERT_TRUE(runUntil([this] { return rm->raceStatus >= RaceManager::STATUS_GO; }, 600));
    EXPECT_NEAR(scene().time().timeSinceSceneStart() - t0, 5.0f, 0.1f) << "no random delay";
    runFrames(2);
    EXPECT_FALSE(rm->fStart);
    EXPECT_GT(rm->raceTick, 0);
    EXPECT_TRUE(rm->playerAtt->isRacing);

    // The player never presses; the bots run the 60m home.
    ASSERT_TRUE(runUntil([this] { return rm->racersFinished >= rm->botCount; }, 60 * 30));
    for (int k = 0; k < rm->botCount; ++k) {
        const float t = rm->botAtts[static_cast<std::size_t>(k)]->finishTime;
        EXPECT_GT(t, 5.0f);
        EXPECT_LT(t, 15.0f);
    }
    EXPECT_EQ(rm->clockText->text.substr(rm->clockText->text.size() - 2), " s");

    // Each bot's run was recorded into the arrays it shares with its back-end racer.
    for (int k = 0; k < rm->botCount; ++k) {
        const auto& att = rm->botAtts[static_cast<std::size_t>(k)];
        // The back-end list has the player at index 0, so bot k matches entry k + 1.
        const auto backAtt =
            backEnd[static_cast<std::size_t>(k) + 1]->getComponent<PlayerAttributes>();
        EXPECT_EQ(att->velMagPath, backAtt->velMagPath);
        EXPECT_GT((*att->velMagPath)[300], 10.0f) << "recorded speed 3 s after the start";
        // One sample is recorded per 0.01 s tick, so a finish time of 8.43 s gives a path length
        // of 843. Rounding keeps a float just under the whole number from losing a sample.
        EXPECT_EQ(att->pathLength, static_cast<int>(std::lround(att->finishTime * 100.0f)));
    }
}

// Presses after the set command but before the start, then follows the penalty through: flag, slow
// motion at 0.15, return to normal speed, and a new field in the old lanes.
TEST_F(RaceTest, PressWhileSetIsAFalseStartThatRestartsInTheSameLanes) {
    RacerList backEnd{playerBackEnd()};
    for (const auto& bot : botsBackEnd(2))
        backEnd.push_back(bot);
    startRace(backEnd, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    std::vector<int> lanes;
    for (const auto& racer : rm->racers)
        lanes.push_back(laneOf(racer));

    ASSERT_TRUE(runUntil([this] { return rm->raceStatus == RaceManager::STATUS_SET; }, 600));
    holdLeg("R", true);
    ASSERT_TRUE(runUntil([this] { return rm->fStart; }, 5));
    holdLeg("R", false);
    runFrames(2);
    EXPECT_GE(rm->raceStatus, RaceManager::STATUS_GO) << "the race screen comes at once";
    EXPECT_FALSE(rm->raceStarted);
    ASSERT_TRUE(runUntil([this] { return scene().time().timeScale() < 1.0f; }, 60));
    EXPECT_FLOAT_EQ(scene().time().timeScale(), 0.15f);
    EXPECT_TRUE(gc().countdownController->falseStartText1->activeInHierarchy())
        << "the message shows over the race screen";

    // After about two seconds of slow motion the game restarts the race.
    const RacerList penalised = rm->racers;
    ASSERT_TRUE(runUntil([this] { return scene().time().timeScale() == 1.0f; }, 200));
    awaitSetUp(penalised);
    EXPECT_FALSE(rm->fStart);
    std::vector<int> again;
    for (const auto& racer : rm->racers)
        again.push_back(laneOf(racer));
    EXPECT_EQ(again, lanes);
}

// The penalty restarts the race after a delay, so quitting has to cancel that pending restart as
// well as end the race.
TEST_F(RaceTest, QuittingDuringAFalseStartDoesNotRestartTheRace) {
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    ASSERT_TRUE(runUntil([this] { return rm->raceStatus == RaceManager::STATUS_SET; }, 600));
    holdLeg("R", true);
    // Slow motion shows that the penalty is under way, so the quit falls inside it and not before
    // it.
    ASSERT_TRUE(runUntil([this] { return scene().time().timeScale() < 1.0f; }, 60));
    holdLeg("R", false);

    rm->quitRace();
    // Checked before another frame runs, so quitRace itself has to restore the time scale.
    EXPECT_FLOAT_EQ(scene().time().timeScale(), 1.0f) << "no slow motion left behind";
    // 300 frames are 5 s, longer than the penalty of about two seconds, so a restart that was
    // still pending would have shown itself by now.
    runFrames(300);
    EXPECT_EQ(rm->raceStatus, RaceManager::STATUS_INACTIVE);
    EXPECT_TRUE(gc().SetupScreenActive);
    EXPECT_FALSE(gc().CountdownScreenActive) << "the penalty's restart was called off";
}

TEST_F(RaceTest, TheSetCommandWaitsWhileTipsAreShowing) {
    // The fixture sets this flag to keep tips out of the other tests; clearing it brings them back
    // for this race.
    gc().hasFirstRace = false;
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    ASSERT_TRUE(gc().tipsManager->tipsShowing()) << "the first race shows its tips";
    // Five seconds is past the 3 s at which the set command comes without tips, so only the tips
    // can be holding the countdown.
    runFrames(60 * 5);
    EXPECT_EQ(countdown->state, CountdownController::MARKS);
    EXPECT_EQ(rm->raceStatus, RaceManager::STATUS_MARKS);

    gc().tipsManager->hide();
    // The first command's time has long run out, so the set command must follow within three
    // frames of hiding the tips, not after another 3 s.
    ASSERT_TRUE(runUntil([this] { return countdown->state == CountdownController::SET; }, 3));
    EXPECT_EQ(countdown->countdownText0->text, "预备");
    EXPECT_EQ(countdown->countdownText1->fontSize, 60);
    // Timed from the set command, because the tips stretched the part before it. The 2 s left to
    // the start must not shrink to make up for the wait.
    const float t0 = scene().time().timeSinceSceneStart();
    ASSERT_TRUE(runUntil([this] { return countdown->finished; }, 600));
    EXPECT_NEAR(scene().time().timeSinceSceneStart() - t0, 2.0f, 0.05f);
}

// The leg goes down and up again within half a second, well before the set command at 3 s. The ten
// frames after that command show that the early press was not kept and applied late.
TEST_F(RaceTest, PressDuringTheFirstCommandDoesNothing) {
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    holdLeg("R", true);
    runFrames(30);
    holdLeg("R", false);
    ASSERT_TRUE(runUntil([this] { return rm->raceStatus == RaceManager::STATUS_SET; }, 600));
    runFrames(10);
    EXPECT_FALSE(rm->fStart);
    EXPECT_EQ(rm->playerAnim->mode, PlayerAnimationV2::Set);
}

// The key goes down once, early, and is not released. The false start therefore has to come from
// the leg being down at the set command, not from a new press.
TEST_F(RaceTest, HoldingFromTheFirstCommandIntoSetIsAFalseStart) {
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    holdLeg("R", true);
    runFrames(30);
    EXPECT_EQ(rm->raceStatus, RaceManager::STATUS_MARKS);
    EXPECT_FALSE(rm->fStart);
    ASSERT_TRUE(runUntil([this] { return rm->fStart; }, 600));
    EXPECT_GE(countdown->state, CountdownController::SET) << "caught once 预备 is shown";
}

TEST_F(RaceTest, PressesInTheFirstTwoStepsAfterTheStartAreFalseStarts) {
    // Ticks 0 and 1 count as false starts and tick 2 is the first allowed press, so the cases sit
    // on both sides of the limit.
    struct Case {
        int tick;
        bool falseStart;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {5, false}};
    for (const Case& c : cases) {
        startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE,
                  true);
        // One physics step of the race at tick c.tick with the right leg down.
        // The key goes down in a frame too short for a physics step of its own.
        holdLeg("R", true);
        // A frame of zero length lets the input see the key without running a physics step, which
        // would move the race on before the tick is set.
        session().runFrame(0.0f);
        rm->raceStatus = RaceManager::STATUS_GO;
        rm->raceTick = c.tick;
        // Called by hand so that exactly one step runs. With tick 1 it flags the false start,
        // records the press at index 1 and leaves raceTick at 2.
        rm->fixedUpdate();
        holdLeg("R", false);
        EXPECT_EQ(rm->fStart, c.falseStart) << "tick " << c.tick;
        EXPECT_EQ(rm->playerAnim->mode, PlayerAnimationV2::Run);
        EXPECT_EQ(rm->raceTick, c.tick + 1) << "the tick counts after the drive";
        EXPECT_EQ((*rm->playerAtt->rightInputPath)[static_cast<std::size_t>(c.tick)], 1)
            << "the press is recorded at its tick";
        // Ends the race before the next case, which also calls off the penalty that the false
        // start cases have begun; its restart would otherwise disturb the next race.
        rm->quitRace();
        runFrames(1);
    }
}

// The status is forced to GO and later to FINISHED, so the clock is tested without a runner having
// to cover the distance.
TEST_F(RaceTest, TheClockStopsAtTheFinishWhileTicksRunOn) {
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    rm->raceStatus = RaceManager::STATUS_GO;
    runFrames(30);
    EXPECT_NEAR(rm->raceTime, 0.5f, 0.02f);
    rm->raceStatus = RaceManager::STATUS_FINISHED;
    const float stopped = rm->raceTime;
    const std::string shown = rm->clockText->text;
    const int tick = rm->raceTick;
    runFrames(30);
    EXPECT_EQ(rm->raceTime, stopped);
    EXPECT_EQ(rm->clockText->text, shown);
    // 30 frames are half a second, or 50 ticks; 49 leaves room for one step falling outside the
    // last frame. Ticks have to go on after the finish although raceTime stands still.
    EXPECT_GE(rm->raceTick, tick + 49);
}

TEST_F(RaceTest, RaceTimeOfNinetySecondsCancelsSavingTheGhostOnce) {
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_400M, RaceManager::VIEW_MODE_LIVE, true);
    rm->raceStatus = RaceManager::STATUS_GO;
    // Starts one 0.01 s step short of the limit instead of running for a minute and a half. The
    // next step gives 90.00 s, which the clock shows as 1:30.00.
    rm->raceTime = 89.99f;
    runFrames(1);
    EXPECT_TRUE(rm->cancelSaveGhost);
    EXPECT_EQ(rm->clockText->text, "1:30.00");

    // The next race may be stored again.
    startRace({playerBackEnd()}, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    EXPECT_FALSE(rm->cancelSaveGhost);
}

TEST_F(RaceTest, QuitRaceDestroysTheFieldAndGoesToTheSetupScreen) {
    RacerList backEnd{playerBackEnd()};
    for (const auto& bot : botsBackEnd(2))
        backEnd.push_back(bot);
    startRace(backEnd, RaceManager::RACE_EVENT_100M, RaceManager::VIEW_MODE_LIVE, true);
    // A copy of the references, because quitting empties the manager's own lists. Holding them
    // does not keep the racers alive: a reference tests false once its object is destroyed.
    const RacerList field = rm->racers;
    runFrames(10);

    rm->quitRace();
    runFrames(1);
    for (const auto& racer : field)
        EXPECT_FALSE(racer) << "field racers are destroyed";
    for (const auto& racer : backEnd)
        EXPECT_TRUE(racer) << "back-end racers stay for the next race";
    EXPECT_TRUE(gc().racers.empty());
    EXPECT_EQ(rm->raceStatus, RaceManager::STATUS_INACTIVE);
    // The set-up screen is waited for, up to 300 frames, while the destroyed field and the
    // inactive status are already expected one frame after quitting.
    EXPECT_TRUE(runUntil([this] { return gc().SetupScreenActive; }, 300));
}

}  // namespace
}  // namespace game::race_test
