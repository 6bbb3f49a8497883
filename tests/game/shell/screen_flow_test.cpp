/*
 * Plays a game session frame by frame and checks which screen is shown, what each change does to
 * buttons, flash, task queue and saved settings, and when input counts. The race and results
 * screens are expected to be current at once, while setup, countdown and start are reached through
 * a fade. After a faded change the tests therefore wait with runUntilScreen, which needs both the
 * screen's name and allowInput. The second group begins on the countdown with a stored racer
 * selected, and detects a restart by a marked camera setting being overwritten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/key_code.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/camera/camera_controller.h"
#include "game/progression/unlock_manager.h"
#include "game/race/countdown_controller.h"
#include "game/race/race_manager.h"
#include "game/shell/notification_blip_controller.h"
#include "tests/game/shell/shell_fixture.h"

namespace game {
namespace {

using test_support::ShellTest;

// Walks the root objects, testing each root's own name before its descendants. The first object
// with the name ends the search, so names need to be unique for a sure result. Without a match the
// reference is empty, and a caller has to check it before using it.
engine::Ref<engine::Button> buttonNamed(engine::Scene& scene, const char* name) {
    for (const auto& root : scene.roots()) {
        if (auto obj = root->name() == name ? root : root->findDescendant(name)) {
            return obj->getComponent<engine::Button>();
        }
    }
    return {};
}

class ScreenFlowTest : public ShellTest {};

TEST_F(ScreenFlowTest, TheRaceScreenReplacesTheCountdownInTheSameFrameWithAFlash) {
    gc().goCountDownScreen();
    ASSERT_TRUE(runUntilScreen("Countdown Screen"));

    // No frame runs between this call and the next five checks, so the swap of screens and the
    // race status must be done by the call itself. The flash is read one frame later.
    gc().goRaceScreen();
    EXPECT_EQ(gc().currentScreen(), "Race Screen");
    EXPECT_TRUE(gc().RaceScreen->activeSelf());
    EXPECT_FALSE(gc().CountdownScreen->activeSelf());
    EXPECT_TRUE(gc().RaceUIActive);
    EXPECT_EQ(gc().raceManager->raceStatus, RaceManager::STATUS_GO);
    runFrames(1);
    EXPECT_GT(gc().screenFlash->color.a, 0.0f);
    EXPECT_FLOAT_EQ(gc().screenFlash->color.g, 217.0f / 255.0f);
}

TEST_F(ScreenFlowTest, TheFlashTakesTheSameRealTimeAtEveryTimeScale) {
    // Frames from the start of the flash until it is gone again, per time scale.
    std::vector<int> framesPerScale;
    // With scaled time, a flash of 40 frames would take about 10 at scale 4 and about 267 at 0.15.
    // Both stay below the cap of 600, so such an error would show up as unequal counts, not as an
    // endless loop.
    for (float scale : {1.0f, 4.0f, 0.15f}) {
        session().world().time.setTimeScale(scale);
        gc().goRaceScreen();
        int frames = 0;
        float peak = 0.0f;
        // The body runs before the test of the alpha, because the flash may still be at zero until
        // a frame has passed.
        do {
            runFrames(1);
            peak = std::max(peak, gc().screenFlash->color.a);
            ++frames;
        } while (gc().screenFlash->color.a > 0.0f && frames < 600);
        // The peak is sampled once a frame and can miss the true top of the curve, hence a range
        // instead of one value.
        EXPECT_GE(peak, 0.2f) << "time scale " << scale;
        EXPECT_LT(peak, 0.3f) << "time scale " << scale;
        framesPerScale.push_back(frames);
    }
    // About 0.07 s up and 0.6 s down at 60 frames a second, whatever the scale.
    EXPECT_NEAR(framesPerScale[0], 40, 4);
    EXPECT_EQ(framesPerScale[1], framesPerScale[0]);
    EXPECT_EQ(framesPerScale[2], framesPerScale[0]);
}

TEST_F(ScreenFlowTest, TheResultsScreenLeavesTheQueueForTheNextFadedTransition) {
    // The queued save acts as a probe: it must still be there after the results screen, and be
    // gone with its setting written after the faded change to setup.
    tasks().addTask(TaskManager::SAVE_DEFAULT_CAMERA_MODES);
    gc().cameraController->cameraGameplayMode = CameraController::TOPDOWN;
    gc().goFinishScreen();
    runFrames(3);
    EXPECT_EQ(gc().currentScreen(), "Finish Screen");
    EXPECT_EQ(gc().raceManager->raceStatus, RaceManager::STATUS_FINISHED);
    EXPECT_EQ(tasks().tasks, std::vector<int>{TaskManager::SAVE_DEFAULT_CAMERA_MODES});

    gc().goSetupScreen();
    ASSERT_TRUE(runUntilScreen("Setup Screen"));
    EXPECT_TRUE(tasks().tasks.empty());
    EXPECT_EQ(session().prefs().getInt("Camera Gameplay Mode"), CameraController::TOPDOWN);
}

TEST_F(ScreenFlowTest, ButtonsComeBackAfterAFadeUnlessAnotherPartLockedThem) {
    auto& scene = session().world().scene;
    // Unlocked and interactable before: given back. Disabled on purpose before: kept disabled.
    // Locked by the unlocks while the screen is covered: kept disabled too.
    auto start = buttonNamed(scene, "Start Race Button");
    auto bots = buttonNamed(scene, "Bot Plus Button");
    auto event400 = buttonNamed(scene, "Event 400m Button");
    auto newRacer = buttonNamed(scene, "New Racer Button");
    ASSERT_TRUE(start && bots && event400 && newRacer);

    gc().goSetupScreen();
    ASSERT_TRUE(runUntilScreen("Setup Screen"));
    EXPECT_FALSE(event400->interactable) << "the 400m is locked on a first start";
    bots->interactable = false;
    // A free slot and an interactable button make this one count as usable when the fade begins.
    // Its disabled state at the end can then come only from the slot taken under the cover.
    gc().unlockManager->characterSlots = 1;
    newRacer->interactable = true;

    gc().goCountDownScreen();
    // Two frames are well inside a fade of about 22, so the slot change and the next screen change
    // below both happen while the transition is running.
    runFrames(2);
    EXPECT_FALSE(start->interactable) << "a transition holds every button";
    // The last slot is used while covered (a racer is created under the cover).
    gc().unlockManager->characterSlots = 0;
    gc().goSetupScreen();
    ASSERT_TRUE(runUntilScreen("Setup Screen"));

    EXPECT_TRUE(start->interactable);
    EXPECT_FALSE(bots->interactable);
    EXPECT_FALSE(event400->interactable);
    EXPECT_FALSE(newRacer->interactable);
}

TEST_F(ScreenFlowTest, ANotificationShowsForItsGameTimeAndASecondReplacesItsText) {
    auto& blip = *gc().notificationBlipController;
    gc().startRoutine(gc().showNotificationBlip("first", 4.0f));
    runFrames(60);
    gc().startRoutine(gc().showNotificationBlip("second", 4.0f));
    EXPECT_EQ(blip.text->text, "second");
    EXPECT_TRUE(blip.blip->activeSelf());
    // The first wait ends after 4 s and hides the line, though the second still waits.
    runFrames(4 * 60 - 60 + 2);
    EXPECT_FALSE(blip.blip->activeSelf());
}

TEST_F(ScreenFlowTest, TheStartScreenOpensAndClosesTheHelpAndCreditsWindows) {
    auto& scene = session().world().scene;
    gc().goStartScreen();
    ASSERT_TRUE(runUntilScreen("Start Screen"));
    runFrames(1);
    struct Case {
        const char* open;
        const char* close;
        const char* window;
    };
    for (const Case& c : {Case{"Help Button", "Help Close Button", "Help Window"},
                          Case{"Credits Button", "Credits Close Button", "Credits Window"}}) {
        ASSERT_TRUE(buttonNamed(scene, c.open)->click()) << c.open;
        const auto window = scene.find(c.window);
        ASSERT_TRUE(window) << c.window;
        EXPECT_TRUE(window->activeSelf());
        ASSERT_TRUE(buttonNamed(scene, c.close)->click()) << c.close;
        EXPECT_FALSE(window->activeSelf()) << c.window;
    }
}

TEST_F(ScreenFlowTest, AGamepadMovesAVisibleFocusClicksWithAAndClosesWithB) {
    auto& scene = session().world().scene;
    gc().goStartScreen();
    ASSERT_TRUE(runUntilScreen("Start Screen"));
    ASSERT_FALSE(person().connectPad("pad"));
    runFrames(2);
    // Press and release get a frame each, so that the same control can be pressed again as a new
    // press. The input calls return a value that is false on success. A failed ASSERT in here
    // leaves the lambda, not the test.
    const auto press = [this](const char* control) {
        ASSERT_FALSE(person().padControl("pad", control, true)) << control;
        runFrames(1);
        ASSERT_FALSE(person().padControl("pad", control, false)) << control;
        runFrames(1);
    };
    // Gives the name of the first focused control found, or an empty string when nothing has the
    // focus, which would show up as a gap in the visited list.
    const auto focusedName = [&scene] {
        for (const auto& control : scene.findComponents<engine::Selectable>()) {
            if (control->isFocused())
                return control->gameObject()->name();
        }
        return std::string();
    };

    // A first start greets the player: B closes the welcome window over the start screen.
    const auto welcome = scene.find("Welcome Window");
    ASSERT_TRUE(welcome && welcome->activeInHierarchy());
    press("b");
    EXPECT_FALSE(welcome->activeInHierarchy());

    ASSERT_TRUE(runUntilScreen("Start Screen"));
    runFrames(FADE_FRAMES);

    // The first move lands on the top button, then down the column and right to the corner.
    std::vector<std::string> visited;
    // Five moves give five names: the first down sets the focus on the top button instead of
    // stepping past it, three more reach the bottom, and right goes to the corner.
    for (const char* move : {"dpdown", "dpdown", "dpdown", "dpdown", "dpright"}) {
        press(move);
        visited.push_back(focusedName());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Start Game Button", "Leaderboard Button",
                                                 "Settings Button", "Quit Button", "Help Button"}));
    const auto help = buttonNamed(scene, "Help Button");
    EXPECT_EQ(help->currentSelectionState(), engine::SelectionState::Focused);

    press("a");
    const auto window = scene.find("Help Window");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->activeSelf()) << "A clicks the focused button";
    press("b");
    EXPECT_FALSE(window->activeSelf()) << "B is the window's close button";
    // B must close the window without also leaving the screen beneath it.
    EXPECT_TRUE(runUntilScreen("Start Screen"));
}

TEST_F(ScreenFlowTest, LeavingForTheStartScreenCancelsTheCountdown) {
    gc().goCountDownScreen();
    ASSERT_TRUE(gc().countdownController->isRunning);
    // Called with no frame in between, so the countdown is already running while its own screen is
    // still fading in.
    gc().goStartScreen();
    ASSERT_TRUE(runUntilScreen("Start Screen"));
    runFrames(6 * 60);  // longer than a whole countdown
    EXPECT_FALSE(gc().countdownController->finished);
    EXPECT_EQ(gc().currentScreen(), "Start Screen");
    EXPECT_EQ(gc().raceManager->raceStatus, RaceManager::STATUS_INACTIVE);
}

TEST_F(ScreenFlowTest, ScriptsSeeAScreenOnceItsTransitionIsOver) {
    engine::AutomationHost& host = session();
    EXPECT_EQ(host.currentScreen(), "Empty Screen");
    gc().goSetupScreen();
    // About half of a fade: the controller already names the new screen, but the host reports an
    // empty name until the cover is gone.
    runFrames(12);  // covered and switched, still fading out
    EXPECT_EQ(gc().currentScreen(), "Setup Screen");
    EXPECT_EQ(host.currentScreen(), "");
    ASSERT_TRUE(runUntilScreen("Setup Screen"));
    EXPECT_EQ(host.currentScreen(), "Setup Screen");
    // A screen switched to at once is seen at once.
    gc().goFinishScreen();
    EXPECT_EQ(host.currentScreen(), "Finish Screen");
}

// --- the race keys ----------------------------------------------------------------------------

class RaceKeysTest : public ShellTest {
  protected:
    // The order matters: the base set-up starts the game, the racer must be stored before the list
    // is built from the store, and it must be selected before the task that loads the selected
    // player is queued.
    void SetUp() override {
        ShellTest::SetUp();
        storeRacer("Ann");
        showAndSelectFirstPlayer();
        startFromSetup();
        ASSERT_TRUE(runUntilScreen("Countdown Screen"));
        // Long enough to press twice inside it, short enough for a test.
        gc().cooldown_keyPress = 1.0f;
        // 61 frames are just over the one-second cooldown, so a wait begun earlier cannot swallow
        // a test's first key press. The mark is set last, after the race start has had its chance
        // to write the setting.
        runFrames(61);
        markRestart();
    }

    /// A restart writes the camera's gameplay mode; a mark that no restart writes.
    void markRestart() { session().prefs().setInt("Camera Gameplay Mode", -1); }
    // Stays true after a restart until markRestart is called again, so a test that checks for a
    // second restart has to renew the mark first.
    bool restarted() { return session().prefs().getInt("Camera Gameplay Mode") != -1; }
};

TEST_F(RaceKeysTest, RRestartsTheRaceOncePerCooldown) {
    pressKey(engine::key::R);
    EXPECT_TRUE(restarted());
    ASSERT_TRUE(runUntilScreen("Countdown Screen"));
    markRestart();
    // Input is back after the fade, but the cooldown has not run out.
    pressKey(engine::key::R);
    EXPECT_FALSE(restarted());
    // The fade has used up part of the second, and 60 more frames cover the rest however long it
    // took.
    runFrames(60);
    pressKey(engine::key::R);
    EXPECT_TRUE(restarted());
    ASSERT_TRUE(runUntilScreen("Countdown Screen"));
    EXPECT_TRUE(tasks().tasks.empty());
}

TEST_F(RaceKeysTest, EscapeQuitsToTheSetupScreenWithTheQueueWorkedOff) {
    // Changed from the race so that the check at the end proves the save task ran on the way out,
    // not merely that the queue was emptied.
    gc().cameraController->cameraReplayMode = CameraController::TOPDOWN;
    pressKey(engine::key::ESCAPE);
    ASSERT_TRUE(runUntilScreen("Setup Screen"));
    EXPECT_EQ(gc().raceManager->raceStatus, RaceManager::STATUS_INACTIVE);
    EXPECT_TRUE(tasks().tasks.empty());
    EXPECT_TRUE(gc().racers.empty());
    EXPECT_EQ(session().prefs().getInt("Camera Replay Mode"), CameraController::TOPDOWN);
}

TEST_F(RaceKeysTest, RAndEscapeInOneFrameRestartWithoutQuitting) {
    // Both keys go down before a frame runs, so the game sees them together. They are not
    // released, so a held Escape must not quit later either.
    ASSERT_FALSE(person().key(engine::key::R, true));
    ASSERT_FALSE(person().key(engine::key::ESCAPE, true));
    runFrames(1);
    EXPECT_TRUE(restarted());
    ASSERT_TRUE(runUntilScreen("Countdown Screen"));
    // Longer than a fade of 22 frames, so a quit that was merely delayed would have changed the
    // screen by now.
    runFrames(30);
    EXPECT_EQ(gc().currentScreen(), "Countdown Screen");
    EXPECT_TRUE(tasks().tasks.empty());
}

TEST_F(RaceKeysTest, TheKeysDoNothingDuringAFadeOrOnTheResultsScreen) {
    gc().restartRace();
    runFrames(3);  // the fade to the countdown runs over the race keys' screens
    // Shows that the race keys' screens are up, so it must be the fade that makes Escape do
    // nothing.
    ASSERT_TRUE(gc().RaceUIActive);
    pressKey(engine::key::ESCAPE);
    ASSERT_TRUE(runUntilScreen("Countdown Screen"));
    runFrames(10);
    EXPECT_EQ(gc().currentScreen(), "Countdown Screen");

    gc().goFinishScreen();
    // The restart at the top of this test has overwritten the mark, so it is renewed before R is
    // tried on the results screen.
    markRestart();
    pressKey(engine::key::R);
    pressKey(engine::key::ESCAPE);
    runFrames(30);
    EXPECT_FALSE(restarted());
    EXPECT_EQ(gc().currentScreen(), "Finish Screen");
}

}  // namespace
}  // namespace game
