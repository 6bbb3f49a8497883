// The setup screen, settings and tips in the running game: whole sessions on a store that
// outlives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/ui/button.h"
#include "engine/ui/find_control.h"
#include "engine/ui/text.h"
#include "game/race/countdown_controller.h"
#include "game/racer/racer_id_list.h"
#include "game/racer/racer_record.h"
#include "game/racer/racer_store.h"
#include "game/shell/global_controller.h"
#include "game/shell/task_manager.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/settings_manager.h"
#include "game/ui/setup_manager.h"
#include "game/ui/tips_manager.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

using test_support::SessionTest;

/// A faded transition: ten frames to cover, ten to uncover, and a few to spare.
constexpr int TRANSITION_FRAMES = 25;
constexpr int SECOND = 60;
const std::string ANN = "Ann_dev_000000001";
const std::string BOB = "Bob_dev_000000002";
const std::string CAT = "Cat_x_000000003";
const std::string GONE = "Gone_x_000000004";

class SetupSessionTest : public SessionTest {
  protected:
    /// A store as an earlier run leaves it: three playable racers (Cat without a 100m time),
    /// Ann and Bob saved as ghosts, and an ID whose racer no longer exists.
    void storeEarlierRun() {
        auto& prefs = startGame().prefs();
        prefs.setInt("hasInitialSetup", 1);
        prefs.setInt("unlocked_event_200m", 1);
        storeRacer(ANN, "Ann", {-1, 10.5f, -1, -1});
        storeRacer(BOB, "Bob", {-1, 9.8f, 20.25f, -1});
        storeRacer(CAT, "Cat", {-1, -1, -1, -1});
        prefs.setString("PLAYABLE RACER IDS", ANN + ":" + GONE + ":" + BOB + ":" + CAT);
        prefs.setString("SAVED RACER IDS", ANN + ":" + BOB);
        runFrames(1);  // committed
    }
    void storeRacer(const std::string& id, const std::string& name, std::array<float, 4> bests) {
        RacerRecord record;
        record.id = id;
        record.racerName = name;
        record.personalBests = bests;
        session().prefs().setString(id, record.encode().value());
        for (int event = 0; event < RACE_EVENT_COUNT; ++event)
            session().prefs().setString(RacerStore::pathsKey(id, event), "paths");
    }
    std::vector<std::string> shownIDs(const engine::Ref<SelectionListScript>& list) {
        std::vector<std::string> ids;
        for (const auto& b : list->buttons()) {
            if (!b->object().destroyRequested())
                ids.push_back(b->id);
        }
        return ids;
    }
    /// Clicks the active control of that name; fails the test when there is none.
    void click(const char* name) {
        const auto button = engine::findControl<engine::Button>(session().world().scene, name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->click()) << name << " is not interactable";
    }
    void clickChild(const engine::Ref<engine::GameObject>& parent, const char* name) {
        ASSERT_TRUE(parent);
        const auto child = parent->findDescendant(name);
        ASSERT_TRUE(child) << name;
        ASSERT_TRUE(child->getComponent<engine::Button>()->click()) << name;
    }
    static std::string keyText(const engine::Ref<engine::GameObject>& control) {
        return control->findChild("Text")->getComponent<engine::Text>()->text;
    }
    void goToSetupScreen() {
        session().gc().goSetupScreen();
        runFrames(TRANSITION_FRAMES);
        ASSERT_EQ(session().gc().currentScreen(), "Setup Screen");
    }
};

TEST_F(SetupSessionTest, ASecondStartListsTheStoredRacers) {
    storeEarlierRun();
    startGame(TRANSITION_FRAMES);
    GlobalController& gc = session().gc();

    // Fastest first; a racer without a time first of all; the missing racer is skipped.
    EXPECT_EQ(shownIDs(gc.playerSelectButtonList), (std::vector<std::string>{CAT, BOB, ANN}));
    EXPECT_EQ(shownIDs(gc.ghostSelectButtonList), (std::vector<std::string>{BOB, ANN}));
    EXPECT_TRUE(session().logRecorder()->contains(engine::LogLevel::warn, GONE));

    // Entering the setup screen selects the first racer of the player list.
    goToSetupScreen();
    EXPECT_EQ(gc.playerSelectButtonList->selectedButtonIDs, std::vector<std::string>{CAT});

    // Each event change lists the ghosts with a time in that event, and rewrites the times.
    click("Event 200m Button");
    runFrames(1);
    EXPECT_EQ(shownIDs(gc.ghostSelectButtonList), std::vector<std::string>{BOB});
    EXPECT_EQ(shownIDs(gc.playerSelectButtonList), (std::vector<std::string>{CAT, BOB, ANN}));
    const auto bob = gc.playerSelectButtonList->getButton(BOB);
    EXPECT_EQ(bob->findDescendant("TimeText")->getComponent<engine::Text>()->text, "20.250");
    EXPECT_EQ(gc.playerSelectButtonList->selectedButtonIDs, std::vector<std::string>{CAT});
}

TEST_F(SetupSessionTest, DeletingThroughTheDialogForgetsTheRacerForGood) {
    storeEarlierRun();
    startGame(TRANSITION_FRAMES);
    goToSetupScreen();
    GlobalController& gc = session().gc();
    const int slots = session().prefs().getInt("Character Slots");

    clickChild(gc.playerSelectButtonList->getButton(ANN), "Delete Button");
    click("Delete Confirm Button");  // the ghost toggle starts on
    runFrames(1);

    EXPECT_FALSE(gc.playerSelectButtonList->getButton(ANN));
    EXPECT_FALSE(gc.ghostSelectButtonList->getButton(ANN));
    EXPECT_FALSE(
        engine::findControl<engine::Button>(session().world().scene, "Delete Confirm Button"));
    auto& prefs = session().prefs();
    EXPECT_FALSE(prefs.hasKey(ANN));
    for (int event = 0; event < RACE_EVENT_COUNT; ++event)
        EXPECT_FALSE(prefs.hasKey(RacerStore::pathsKey(ANN, event)));
    EXPECT_FALSE(RacerIdList(prefs, "PLAYABLE RACER IDS").contains(ANN));
    EXPECT_FALSE(RacerIdList(prefs, "SAVED RACER IDS").contains(ANN));
    EXPECT_TRUE(prefs.hasKey(BOB));
    EXPECT_EQ(prefs.getInt("Character Slots"), slots + 1);

    // The next start lists what is left.
    startGame(TRANSITION_FRAMES);
    EXPECT_EQ(shownIDs(session().gc().playerSelectButtonList),
              (std::vector<std::string>{CAT, BOB}));
    EXPECT_EQ(shownIDs(session().gc().ghostSelectButtonList), std::vector<std::string>{BOB});
}

TEST_F(SetupSessionTest, StartRaceQueuesTheRacersAndAddsTheChosenBots) {
    storeEarlierRun();
    startGame(TRANSITION_FRAMES);
    goToSetupScreen();
    GlobalController& gc = session().gc();
    for (const auto& ghost : gc.ghostSelectButtonList->buttons())
        ghost->toggle();
    ASSERT_EQ(gc.setupManager->botCount, 5);

    click("Start Race Button");

    int bots = 0;
    for (const auto& racer : gc.racers_backEnd)
        bots += racer && racer->tag() == "Bot (Back End)";
    EXPECT_EQ(bots, 5);
    EXPECT_EQ(gc.taskManager->tasks, (std::vector<int>{TaskManager::LOAD_SELECTED_PLAYER,
                                                       TaskManager::LOAD_SELECTED_RACERS}));
}

TEST_F(SetupSessionTest, RebindingWaitsFiveSecondsThenKeepsTheOldKey) {
    startGame(TRANSITION_FRAMES);
    auto& settings = *session().gc().settingsManager;
    settings.show();
    runFrames(1);
    EXPECT_EQ(keyText(settings.controlsButtonRight), "右方向键");
    EXPECT_EQ(keyText(settings.controlsButtonRight2), "右方向键");

    click("Right Key Button");
    runFrames(4 * SECOND);
    EXPECT_EQ(keyText(settings.controlsButtonRight), "[PRESS KEY]");
    runFrames(SECOND + 5);
    EXPECT_EQ(settings.controlsRight, engine::key::RIGHT);
    EXPECT_EQ(keyText(settings.controlsButtonRight), "右方向键");

    // A key pressed while it waits is bound, and stored only by the save control.
    click("Right Key Button");
    ASSERT_FALSE(person().key(engine::key::D, true));
    runFrames(2);
    ASSERT_FALSE(person().key(engine::key::D, false));
    EXPECT_EQ(settings.controlsRight, engine::key::D);
    EXPECT_EQ(session().prefs().getInt("Controls Right"), engine::key::RIGHT);
    click("Settings Save Button");
    EXPECT_EQ(session().prefs().getInt("Controls Right"), engine::key::D);
    EXPECT_FALSE(settings.SettingsWindow->activeSelf());
}

TEST_F(SetupSessionTest, TheCountdownWaitsWhileTipsShow) {
    startGame(TRANSITION_FRAMES);
    GlobalController& gc = session().gc();
    ASSERT_TRUE(gc.tipsManager);
    auto& countdown = *gc.countdownController;

    gc.tipsManager->showTips_firstRace();
    EXPECT_TRUE(gc.tipsManager->tipsShowing());
    EXPECT_EQ(session().prefs().getInt("hasFirstRace"), 1);
    countdown.startCountdown();
    // Well past the first command and its slide: held before "set" while the tip is open.
    runFrames(6 * SECOND);
    EXPECT_EQ(countdown.state, CountdownController::MARKS);

    click("Tips Close Button");
    EXPECT_FALSE(gc.tipsManager->tipsShowing());
    EXPECT_FALSE(gc.tipsManager->TipsWindow->activeSelf());
    runFrames(2);
    EXPECT_EQ(countdown.state, CountdownController::SET);
}

}  // namespace
}  // namespace game
