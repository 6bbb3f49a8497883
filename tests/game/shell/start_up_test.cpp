/*
 * Runs the game's start-up and checks what it leaves in the preference store, on screen and in the
 * log. The store carries state from one start to the next: a test starts the game, edits
 * preferences, then starts again so that the second start reads the edits. The hasInitialSetup key
 * picks the path, where exactly 1 keeps the stored values and anything else, or no key, brings
 * back the first-run defaults. What session() hands out belongs to the running session, so the
 * tests fetch it again after a restart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/camera/environment_controller.h"
#include "game/progression/unlock_manager.h"
#include "game/shell/global_controller.h"
#include "game/ui/settings_manager.h"
#include "game/shell/notification_blip_controller.h"
#include "game/shell/welcome_manager.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

using engine::PrefValue;
using test_support::SessionTest;

// Marks a personal best that has not been set, since a real time is always below it. The wr_local
// strings carry the same value as text with seven digits, 3.402823E+38, followed by a colon and
// None.
constexpr float LARGEST_FLOAT = std::numeric_limits<float>::max();
/// Frames from scene start until the empty screen is fully uncovered: ten fades of 0.1 and the
/// frame that switches the cover off.
constexpr int FRAMES_TO_EMPTY_SCREEN = 12;

/// Exactly what a first start leaves in the store.
const std::map<std::string, PrefValue> FIRST_RUN_DEFAULTS = {
    {"user_PB_60m", LARGEST_FLOAT},
    {"user_PB_100m", LARGEST_FLOAT},
    {"user_PB_200m", LARGEST_FLOAT},
    {"user_PB_400m", LARGEST_FLOAT},
    {"wr_local_60m", std::string("3.402823E+38:None")},
    {"wr_local_100m", std::string("3.402823E+38:None")},
    {"wr_local_200m", std::string("3.402823E+38:None")},
    {"wr_local_400m", std::string("3.402823E+38:None")},
    {"Total Score1", 0},
    {"Total Score (Best Racer)1", 0},
    {"Audio Volume", 0.04f},
    {"Camera Gameplay Mode", 2},
    {"Camera Replay Mode", 5},
    {"Camera Distance", 0.5f},
    {"Controls Left", 276},
    {"Controls Right", 275},
    {"Display Mode", std::string("Full screen")},
    {"Character Slots", 1},
    {"Downloaded Ghosts", 0},
    {"Theme", 0},
};

// Copies the store into a map so that one EXPECT_EQ covers the set of keys, the values and their
// types: an extra key fails it, and so does an int 0 where a float 0 is expected, because variants
// holding different types are unequal. The keys come from the store itself, which is why the
// result of find is dereferenced without a check.
std::map<std::string, PrefValue> storeContents(engine::PreferenceStore& prefs) {
    std::map<std::string, PrefValue> out;
    for (const auto& key : prefs.keys())
        out.emplace(key, *prefs.find(key));
    return out;
}

class StartUpTest : public SessionTest {};

TEST_F(StartUpTest, FreshStoreHoldsExactlyTheFirstRunDefaults) {
    startGame(FRAMES_TO_EMPTY_SCREEN);
    // hasInitialSetup is not among the defaults, so this also shows that start-up does not set it.
    // Until something else does, the next start counts as a first one again.
    EXPECT_EQ(storeContents(session().prefs()), FIRST_RUN_DEFAULTS);
    EXPECT_FALSE(session().gc().hasInitialSetup);
    // The log line tells which branch ran; the test of later starts looks for its counterpart.
    EXPECT_TRUE(session().logRecorder()->contains("走第一次"));

    // ...and on disk, once the session has closed.
    stopGame();
    // A second store object reads the file afresh, so values that lived only in the closed
    // session's memory would be missed here.
    engine::PreferenceStore reopened(dataDir() / engine::PreferenceStore::FILE_NAME);
    EXPECT_EQ(storeContents(reopened), FIRST_RUN_DEFAULTS);
}

TEST_F(StartUpTest, StartsBeforeTheFirstRacerResetEditedSettings) {
    startGame();
    session().prefs().setInt("Theme", 3);
    session().prefs().setFloat("Camera Distance", 0.9f);
    session().prefs().setInt("Controls Left", 97);
    session().prefs().setInt("hasInitialSetup", 2);  // anything but exactly 1 is a first start
    startGame(FRAMES_TO_EMPTY_SCREEN);
    auto contents = storeContents(session().prefs());
    // The flag written above is not one of the defaults, so it has to go before the exact
    // comparison.
    contents.erase("hasInitialSetup");
    EXPECT_EQ(contents, FIRST_RUN_DEFAULTS);
    EXPECT_FALSE(session().gc().hasInitialSetup);
}

TEST_F(StartUpTest, LaterStartsKeepSettingsAndReadTheTipFlags) {
    startGame();
    session().prefs().setInt("hasInitialSetup", 1);
    session().prefs().setInt("hasFirstRace", 1);
    // Both edits differ from the defaults, 0.5 and 0, so a reset on the second start could not go
    // unnoticed.
    session().prefs().setFloat("Camera Distance", 0.9f);
    session().prefs().setInt("Theme", 3);
    startGame();
    const auto& gc = session().gc();
    EXPECT_TRUE(gc.hasInitialSetup);
    EXPECT_TRUE(gc.hasFirstRace);
    // Neither of these two flags was stored, and a missing flag reads as false.
    EXPECT_FALSE(gc.hasFirstRace_400m);
    EXPECT_FALSE(gc.hasFirstLeaderboard);
    EXPECT_FLOAT_EQ(session().prefs().getFloat("Camera Distance"), 0.9f);
    EXPECT_EQ(session().prefs().getInt("Theme"), 3);
    EXPECT_TRUE(session().logRecorder()->contains("走不是第一次"));
}

TEST_F(StartUpTest, UncoversOntoTheEmptyScreenWithTheWelcomeWindow) {
    // After one frame the cover has only begun to fade, so the screen is still covered and input
    // still locked.
    startGame(1);
    auto& gc = session().gc();
    auto cover = gc.TransitionScreen->getComponent<engine::CanvasGroup>();
    EXPECT_TRUE(gc.TransitionScreen->activeSelf());
    EXPECT_FALSE(gc.allowInput);
    runFrames(FRAMES_TO_EMPTY_SCREEN);
    EXPECT_FALSE(gc.TransitionScreen->activeSelf());
    EXPECT_FLOAT_EQ(cover->alpha(), 0.0f);
    EXPECT_TRUE(gc.allowInput);
    EXPECT_TRUE(gc.EmptyScreenActive);
    EXPECT_EQ(gc.currentScreen(), "Empty Screen");
    EXPECT_TRUE(gc.welcomeManager->shown());
    EXPECT_FALSE(gc.CharacterCreatorScreen->findChild("Back Button")->activeSelf());
}

TEST_F(StartUpTest, FadeOutTakesTenFramesFromFullCover) {
    startGame(0);
    auto cover = session().gc().TransitionScreen->getComponent<engine::CanvasGroup>();
    int frames = 0;
    // The frames == 0 test forces a first step whatever alpha reads before any frame has run. The
    // cap of 100 ends the loop if the fade never finishes, and the count below then fails.
    while ((frames == 0 || cover->alpha() > 0.0f) && frames < 100) {
        runFrames(1);
        ++frames;
    }
    // Only alpha is awaited here. Switching the cover object off comes after that, which is why
    // this is 10 and not FRAMES_TO_EMPTY_SCREEN.
    EXPECT_EQ(frames, 10);
}

TEST_F(StartUpTest, LeavingTheWelcomeWindowDuringTheFirstFadeStillReachesTheStartScreen) {
    // Two frames into a fade of ten, so the click below asks for a new screen while the first
    // transition is still running. The two must not leave the cover up or the input locked between
    // them.
    startGame(2);
    auto& gc = session().gc();
    auto close = gc.welcomeManager->window->findDescendant("Welcome Close Button");
    ASSERT_TRUE(close->getComponent<engine::Button>()->click());
    runFrames(30);
    EXPECT_EQ(gc.currentScreen(), "Start Screen");
    EXPECT_TRUE(gc.StartScreen->activeSelf());
    EXPECT_FALSE(gc.TransitionScreen->activeSelf());
    EXPECT_TRUE(gc.allowInput);
    EXPECT_TRUE(gc.StartScreen->findChild("Start Game Button")
                    ->getComponent<engine::Button>()
                    ->interactable);
}

TEST_F(StartUpTest, FailedSignInShowsTheLocalScoresNotice) {
    startGame(2);
    auto& gc = session().gc();
    auto text = gc.notificationBlipController->text;
    EXPECT_TRUE(gc.notificationBlipController->blip->activeSelf());
    EXPECT_EQ(text->text, "Could not log in with Steam. Scores will be saved locally.");
    // Four seconds at 60 frames each are 240 frames, and five more give the notice room to close.
    runFrames(4 * 60 + 5);  // the notice stays four seconds of game time
    EXPECT_FALSE(gc.notificationBlipController->blip->activeSelf());
}

TEST_F(StartUpTest, MissingKeysOfALaterStartReadAsZero) {
    startGame();
    session().prefs().deleteAll();
    // With the flag at 1 the start takes the later path and writes no defaults, so the emptied
    // store stays empty for the settings it reads.
    session().prefs().setInt("hasInitialSetup", 1);
    startGame(FRAMES_TO_EMPTY_SCREEN);
    // No slot left and no theme stored: the game still starts, on the sunny theme.
    EXPECT_EQ(session().prefs().getInt("Theme"), 0);
    EXPECT_EQ(session().gc().currentScreen(), "Empty Screen");
    // A missing slot count reads as 0 and leaves the button disabled. A stored -3, as in the next
    // test, is out of range and counts as 1 instead.
    EXPECT_FALSE(session().gc().newRacerButton->getComponent<engine::Button>()->interactable);
}

TEST_F(StartUpTest, SettingsOutOfRangeAreUsedAsDefaultsLoggedOnceAndLeftStored) {
    startGame();
    engine::PreferenceStore& prefs = session().prefs();
    prefs.setInt("hasInitialSetup", 1);
    // Covers three kinds of damage: a float that is not a number, numbers outside their range, and
    // a string where an int belongs. The values expected further down are those of
    // FIRST_RUN_DEFAULTS.
    const std::map<std::string, PrefValue> damaged = {
        {"Camera Distance", std::numeric_limits<float>::quiet_NaN()},
        {"Audio Volume", 1e30f},
        {"Theme", 7},
        {"Camera Gameplay Mode", 42},
        {"Camera Replay Mode", -1},
        {"Character Slots", -3},
        {"Downloaded Ghosts", std::string("many")},
    };
    for (const auto& [key, value] : damaged)
        prefs.set(key, value);
    startGame(FRAMES_TO_EMPTY_SCREEN);

    GlobalController& gc = session().gc();
    EXPECT_FLOAT_EQ(gc.cameraController->cameraDistance, 0.5f);
    EXPECT_FLOAT_EQ(gc.settingsManager->cameraDistance, 0.5f);
    EXPECT_FLOAT_EQ(gc.audioVolume, 0.04f);
    EXPECT_EQ(gc.environmentController->currentTheme, 0);
    EXPECT_EQ(gc.cameraController->cameraGameplayMode, 2);
    EXPECT_EQ(gc.cameraController->cameraReplayMode, 5);
    EXPECT_EQ(gc.unlockManager->characterSlots, 1);
    EXPECT_EQ(gc.downloadedGhosts, 0);
    // Counts the warnings that name the key, each match adding 1. Camera Distance ends up in both
    // the camera controller and the settings manager, yet it may be reported only once.
    for (const auto& [key, value] : damaged) {
        int lines = 0;
        for (const auto& line : session().logRecorder()->lines())
            lines += line.level == engine::LogLevel::warn && line.text.find(key) != std::string::npos;
        EXPECT_EQ(lines, 1) << key;
    }
    // Nothing was written over them: the user's own change is what replaces them.
    engine::PreferenceStore& reopened = session().prefs();
    for (const auto& [key, value] : damaged) {
        const PrefValue* stored = reopened.find(key);
        ASSERT_NE(stored, nullptr) << key;
        // NaN is unequal to itself, so comparing the variants would fail even though the stored
        // value is untouched.
        if (key == "Camera Distance")
            EXPECT_TRUE(std::isnan(std::get<float>(*stored)));
        else
            EXPECT_EQ(*stored, value) << key;
    }
    // The step starts from theme 0, which is in use, and not from the stored 7, so the store now
    // gets 1.
    gc.environmentController->nextTheme();
    EXPECT_EQ(reopened.getInt("Theme"), 1);
}

}  // namespace
}  // namespace game
