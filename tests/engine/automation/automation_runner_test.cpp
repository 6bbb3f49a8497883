/*
 * Runs short automation scripts against a small world and checks what they click, type, wait for
 * and report. The runner issues its commands from a routine, the resulting input passes through
 * SDL's queue, and the frame hooks hand it to the input state and then to the UI, so a command's
 * effect shows a frame or more later. Many expectations are therefore exact frame numbers, and
 * adding a frame or changing the order of the hooks shifts them. The host is a fake whose screen,
 * race status and renderer the tests set by hand.
 */
#include "engine/automation/automation_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/sdl_events.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// With this step, frame n runs at game time n * 0.1 while the time scale is 1; the frame counts
// expected below depend on it.
constexpr float DT = 0.1f;

// Plays the game's side of the runner: tests set the screen and status it reports and read back
// what the runner asked for. Quitting is only counted, so a test can see that it was asked for
// exactly once, or not at all.
class FakeHost : public AutomationHost {
  public:
    std::string screen = "Start Screen";
    int status = 0;
    // False by default, so screenshot() refuses and the runner has to take its path for a game
    // without a renderer.
    bool hasRenderer = false;
    int quits = 0;
    std::vector<std::string> screenshots;

    std::string currentScreen() override { return screen; }
    int raceStatus() override { return status; }
    bool screenshot(const std::filesystem::path& file) override {
        if (hasRenderer) {
            screenshots.push_back(file.string());
        }
        return hasRenderer;
    }
    void quit() override { ++quits; }
};

/// Notes, in its update, what the game would read from the input this frame.
class InputWatcher : public Component {
  public:
    std::vector<std::int64_t> restartFrames;   // R went down
    std::vector<std::int64_t> rightLegFrames;  // leg "R" held

    void update() override {
        // Dereferenced without a check, so no frame may run while the input service is null;
        // InputCommandsNeedTheInputService depends on this.
        const Input& input = *services().input;
        // A key going down is noted once per press, whereas the button test below adds an entry
        // for every frame it is held. That is why one list is checked for its size and the other
        // for a run of frames.
        if (input.getKeyDown(key::R)) {
            restartFrames.push_back(time().frameCount());
        }
        if (input.getVirtualButton("R")) {
            rightLegFrames.push_back(time().frameCount());
        }
    }
};

/// A small scene on a canvas at its reference size: two buttons (one locked), a name field
/// with its "Text" child, a clock text with rich-text tags, a labelled button, an inactive
/// button and one outside the window. Input comes from SDL's queue and reaches the UI as in
/// the game.
class AutomationRunnerTest : public ::testing::Test {
  protected:
    AutomationRunnerTest() {
        world.services.input = &input;
        world.services.prefs = &prefs;
        input.setWindowSize(WINDOW.x, WINDOW.y);
        ui.setWindowSize(glm::vec2(WINDOW));
        // Events posted during one frame are pumped at the start of the next, ahead of the UI's
        // pass in BeforeUpdate and of the components' updates, so all of them see the same input
        // in that frame.
        world.loop.addHook(FrameHook::BeginFrame, [this] {
            input.beginFrame();
            events.pump(input);
            input.eventsDelivered();
        });
        world.loop.addHook(FrameHook::PhysicsStep, [this] { input.physicsStepDone(); });
        world.loop.addHook(FrameHook::BeforeUpdate, [this] { ui.processInput(input); });
        // The leg "R" hangs on the right arrow and not on the key R, so `hold R` and `key-down
        // 114` reach the watcher as two separate signals.
        input.bindVirtualButton("R", key::RIGHT);
        recorder = log.addRecorder();
        canvas = world.scene.createObject("Canvas");
        canvas->addComponent<Canvas>();
        canvas->addComponent<RectTransform>();

        Ref<GameObject> start = control("Start Game Button", 100.0f);
        // Stores the frame of each click, not just a count, so the tests can check when a command
        // took effect as well as whether it did.
        start->addComponent<Button>()->onClick.addListener(
            [this] { clickFrames.push_back(world.time.frameCount()); });
        Ref<GameObject> label = world.scene.createObject("Text", start);
        label->addComponent<Text>()->text = "开始";

        control("Locked Button", 300.0f)->addComponent<Button>()->interactable = false;

        Ref<GameObject> hidden = control("Hidden Button", 500.0f);
        hidden->addComponent<Button>();
        hidden->setActive(false);

        // At x = 5000 it lies far beyond the 1920 wide window: active and interactable, but out of
        // the pointer's reach.
        control("Away Button", 5000.0f)->addComponent<Button>();

        Ref<GameObject> name = control("Name Input", 900.0f);
        field = name->addComponent<InputField>();
        // Collects each finished edit, which shows that typing also ended the edit and did not
        // merely change the text.
        field->onEndEdit.addListener([this](const std::string& s) { endEdits.push_back(s); });
        world.scene.createObject("Text", name)->addComponent<Text>();

        // Created without a parent, so it is neither on the canvas nor a button. The tags split
        // "10.42 s", which makes the plain and the tagged reading of the text differ.
        world.scene.createObject("Clock Text")->addComponent<Text>()->text =
            "<color=red>10.42</color> s";

        watcher = world.scene.createObject("Watcher")->addComponent<InputWatcher>();
    }

    /// Parses `script`, starts it and runs frames until it ends (at most maxFrames).
    AutomationRunner& run(const std::string& script, int maxFrames = 2000) {
        // The new runner replaces the one from an earlier call, so a reference returned before is
        // dead after the next run. The world, the frame count and the recorded log carry on from
        // run to run.
        runner = std::make_unique<AutomationRunner>(AutomationScript::parse(script, "t.txt"),
                                                    world.scene, host, &log);
        runner->start();
        // The check comes before each frame, so the world stops with the frame in which the script
        // ended, and runs none if start() already finished it. The cap keeps a script that never
        // ends from hanging the test.
        for (int i = 0; i < maxFrames && !runner->finished(); ++i) {
            world.runFrame(DT);
        }
        return *runner;
    }

    /// A control of 200 by 100 canvas units whose left edge is at `x`.
    Ref<GameObject> control(const std::string& name, float x) {
        Ref<GameObject> o = world.scene.createObject(name, canvas);
        Ref<RectTransform> rt = o->addComponent<RectTransform>();
        // Anchors and pivot at the lower left make the anchored position the control's lower left
        // corner. With x = 100 it covers x 100 to 300 and y 100 to 200.
        rt->setAnchors({0, 0}, {0, 0});
        rt->setPivot({0, 0});
        rt->setSizeDelta({200.0f, 100.0f});
        rt->setAnchoredPosition({x, 100.0f});
        o->addComponent<Image>();
        return o;
    }

    static constexpr glm::ivec2 WINDOW{1920, 1080};
    Log log;
    SdlEvents events{&log};
    Input input;
    PreferenceStore prefs = PreferenceStore::inMemory();
    std::shared_ptr<LogRecorder> recorder;
    // Declared after the input and the preferences it points to, so it is destroyed before them.
    World world;
    UiEventSystem ui{world.scene};
    Ref<GameObject> canvas;
    FakeHost host;
    Ref<InputField> field;
    Ref<InputWatcher> watcher;
    std::vector<std::int64_t> clickFrames;
    std::vector<std::string> endEdits;
    // Last member, hence destroyed first, while the scene, host and log it was given still exist.
    std::unique_ptr<AutomationRunner> runner;
};

TEST_F(AutomationRunnerTest, AGoodScriptRunsToQuit) {
    prefs.setInt("Theme", 3);
    prefs.setFloat("Camera Distance", 0.5f);
    prefs.setString("Display Mode", "Windowed");
    // Leftover text, so the check for exactly "Ann Lee" fails if typing appends instead of
    // replacing.
    field->setText("old name");

    // The clock's text matches both with its tags removed ("10.42 s") and as stored
    // ("<color=red>10"). The button's text is found on its child object. A stored float is
    // compared as a number, so 0.50 equals 0.5. The click after quit is there to prove that it is
    // never reached.
    const AutomationRunner& r = run(R"(click "Start Game Button"
type "Name Input" "Ann Lee"
expect-text "Name Input" "Ann"
expect-text "Clock Text" "10.42 s"
expect-text "Clock Text" "<color=red>10"
expect-text "Start Game Button" "开始"
expect-pref Theme 3
expect-pref "Camera Distance" 0.50
expect-pref "Display Mode" Windowed
expect-pref-not Theme 0
expect-pref-not "Camera Distance" 0.25
key-down 114
key-up 114
hold R
wait-frames 2
release R
quit
click "Start Game Button"
)");
    EXPECT_TRUE(r.finished());
    EXPECT_FALSE(r.failed()) << r.failureMessage();
    EXPECT_EQ(r.exitCode(), 0);
    EXPECT_EQ(host.quits, 1);
    // Pressed at frame 1, released (and so clicked) at frame 2.
    EXPECT_EQ(clickFrames, std::vector<std::int64_t>{2}) << "nothing runs after quit";
    EXPECT_EQ(field->text(), "Ann Lee") << "clicked into, rubbed out and typed over";
    EXPECT_THAT(endEdits, ElementsAre("Ann Lee")) << "Return ended the edit";
    // key-down is posted in one frame's routine stage: the next frame's update sees it.
    ASSERT_EQ(watcher->restartFrames.size(), 1u);
    const std::int64_t down = watcher->restartFrames.front();
    // key-up, then hold, a frame each: the leg is seen from two frames on, for the two frames
    // waited and the frame of the release's posting.
    EXPECT_EQ(watcher->rightLegFrames, (std::vector<std::int64_t>{down + 2, down + 3, down + 4}));
    EXPECT_FALSE(input.getVirtualButton("R"));
    EXPECT_TRUE(recorder->contains("automation: line 1: click \"Start Game Button\""));
}

// The button's centre is 200 across and 150 up. The pointer counts rows from the top, starting at
// 0, so the row is 1079 - 150 = 929. The last line locates a control outside the window, which
// ends the script with a failure.
TEST_F(AutomationRunnerTest, APointerPressesANamedControlWhereLocateSaysItIs) {
    const AutomationRunner& r = run(R"(locate "Start Game Button"
pointer-down "Start Game Button"
wait-frames 3
pointer-up
wait-frames 1
locate "Away Button"
)");
    // The button spans x 100..300 and, counted from the bottom, y 100..200.
    EXPECT_TRUE(recorder->contains("automation: line 1: \"Start Game Button\" is at 200 929"));
    EXPECT_EQ(clickFrames.size(), 1u) << "a press held for frames is one click at its release";
    EXPECT_TRUE(r.failed());
    EXPECT_THAT(r.failureMessage(), HasSubstr("line 6"));
    EXPECT_THAT(r.failureMessage(), HasSubstr("outside the window"));
}

// An inactive or locked button is passed over and the script goes on, whereas a plain click on
// either one fails the run.
TEST_F(AutomationRunnerTest, ClickIfShownClicksAControlThatIsUpAndPassesOneThatIsNot) {
    const AutomationRunner& r = run(R"(click-if-shown "Hidden Button"
click-if-shown "Locked Button"
click-if-shown "Start Game Button"
)");
    EXPECT_FALSE(r.failed()) << r.failureMessage();
    EXPECT_EQ(clickFrames.size(), 1u);
    EXPECT_TRUE(recorder->contains("automation: line 1: \"Hidden Button\" is not shown"));
}

// Traced by frames: 3 waited + 2 for the click = 5; 5 more for the half second + 2 = 12; no frame
// for `wait-frames 0` + 2 = 14.
TEST_F(AutomationRunnerTest, WaitsCountFramesAndGameTime) {
    const AutomationRunner& r = run(R"(wait-frames 3
click "Start Game Button"
wait 0.5
click "Start Game Button"
wait-frames 0
click "Start Game Button"
)");
    EXPECT_FALSE(r.failed()) << r.failureMessage();
    EXPECT_TRUE(r.finished());
    EXPECT_EQ(host.quits, 0) << "running out of commands is no quit";
    // A click lands two frames after its command. Frame n runs at game time n * 0.1: from
    // frame 5, half a second later is frame 10.
    EXPECT_THAT(clickFrames, ElementsAre(5, 12, 14));
}

TEST_F(AutomationRunnerTest, WaitUntilFollowsTheGame) {
    // The values change at the end of frames 4 and 9, after the runner has had its turn, so it
    // notices them in frames 5 and 10. Two frames for each click give 7 and 12, and the wait that
    // is already met gives 14.
    world.loop.addHook(FrameHook::EndOfFrame, [this] {
        if (world.time.frameCount() == 4) {
            host.screen = "Setup Screen";
        }
        if (world.time.frameCount() == 9) {
            host.status = 2;
        }
    });
    const AutomationRunner& r = run(R"(wait-until screen "Setup Screen"
click "Start Game Button"
wait-until race-status 2
click "Start Game Button"
wait-until race-status 2
click "Start Game Button"
)");
    EXPECT_FALSE(r.failed()) << r.failureMessage();
    EXPECT_THAT(clickFrames, ElementsAre(7, 12, 14)) << "a condition already true waits no frame";
}

TEST_F(AutomationRunnerTest, ScreenshotsGoToTheHostOrAreSkipped) {
    // Without a renderer the screenshot is logged and skipped, not failed; the click behind it
    // shows that the script went on.
    run("screenshot a.png\nclick \"Start Game Button\"\n");
    EXPECT_FALSE(runner->failed());
    EXPECT_EQ(clickFrames.size(), 1u);
    EXPECT_TRUE(recorder->contains("no screenshot a.png (no renderer"));

    host.hasRenderer = true;
    run("screenshot shots/b.png\n");
    EXPECT_THAT(host.screenshots, ElementsAre("shots/b.png"));
}

TEST_F(AutomationRunnerTest, FailuresNameTheLineTheExpectationAndWhatWasFound) {
    prefs.setInt("Theme", 3);
    prefs.setFloat("Camera Distance", 0.7f);
    struct Case {
        const char* command;
        const char* message;
    };
    // Numbers are compared by value, so 0.70 counts as the stored 0.7. A key that is not stored
    // fails expect-pref-not as well: the command asks for a different value, not for a missing
    // one.
    const Case cases[] = {
        {"click \"Locked Button\"", "the button \"Locked Button\" is not interactable"},
        {"click \"Hidden Button\"", "the object \"Hidden Button\" is inactive"},
        {"click \"Missing Button\"", "no object named \"Missing Button\""},
        {"click \"Clock Text\"", "the object \"Clock Text\" is not a button"},
        {"click \"Away Button\"", "the button \"Away Button\" is outside the window"},
        {"type \"Clock Text\" \"x\"", "\"Clock Text\" is not an input field"},
        {"expect-text \"Clock Text\" \"9.99\"",
         "expected the text of \"Clock Text\" to contain \"9.99\", found "
         "\"<color=red>10.42</color> s\""},
        {"expect-text \"Locked Button\" \"x\"", "\"Locked Button\" has no text"},
        {"expect-pref Theme 4", "expected \"Theme\" to be \"4\", found the int \"3\""},
        {"expect-pref Theme three", "found the int \"3\""},
        {"expect-pref \"Camera Distance\" 0.5", "found the float \"0.7\""},
        {"expect-pref Nothing 1", "the key \"Nothing\" is not stored"},
        {"expect-pref-not Theme 3",
         "expected \"Theme\" to be other than \"3\", found the int \"3\""},
        {"expect-pref-not \"Camera Distance\" 0.70", "found the float \"0.7\""},
        {"expect-pref-not Nothing 1", "the key \"Nothing\" is not stored"},
        {"wait-until screen \"Setup Screen\" 1",
         "still waiting after 1 s of game time; the screen is \"Start Screen\""},
        {"wait-until race-status 3 0.5", "the race status is 0"},
    };
    for (const Case& c : cases) {
        // All cases share one world and one host, so the traces of the previous case have to go
        // before the next run.
        clickFrames.clear();
        host.quits = 0;
        const AutomationRunner& r =
            run(std::string("wait-frames 1\n\n") + c.command + "\nclick \"Start Game Button\"\n");
        EXPECT_TRUE(r.finished()) << c.command;
        EXPECT_TRUE(r.failed()) << c.command;
        EXPECT_EQ(r.exitCode(), 1) << c.command;
        EXPECT_EQ(host.quits, 1) << c.command;
        EXPECT_TRUE(clickFrames.empty()) << "a failure stops the run: " << c.command;
        EXPECT_THAT(r.failureMessage(), HasSubstr(std::string("line 3: ") + c.command + ": "));
        EXPECT_THAT(r.failureMessage(), HasSubstr(c.message));
        EXPECT_TRUE(recorder->contains(LogLevel::error, c.message)) << c.command;
    }
}

TEST_F(AutomationRunnerTest, ExpectVisibleFailsForWhatAPersonCannotSee) {
    control("Faded Button", 1100.0f)->getComponent<Image>()->color.a = 0.0f;
    // Covers x 1400 to 1600 and y 100 to 200. The panel moved to (1500, 150) hides only the
    // quarter from there to the upper right corner, so being partly covered is enough to fail.
    control("Covered Button", 1400.0f);
    // A window's panel made later lies on top of the control's upper right.
    Ref<GameObject> cover = control("Window Panel", 1500.0f);
    cover->getComponent<RectTransform>()->setAnchoredPosition({1500.0f, 150.0f});
    // Spans x 1800 to 2000 in a window 1920 wide, so it is partly on screen and still fails.
    control("Edge Button", 1800.0f);

    EXPECT_FALSE(
        run("expect-visible \"Start Game Button\"\nexpect-visible \"Name Input\"\n").failed())
        << runner->failureMessage();
    struct Case {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"Hidden Button", "is inactive"},
        {"Faded Button", "is fully transparent"},
        {"Covered Button", "is covered by \"Window Panel\""},
        {"Away Button", "is not wholly inside the 1920x1080 window"},
        {"Edge Button", "is not wholly inside"},
    };
    for (const Case& c : cases) {
        const AutomationRunner& r = run(std::string("expect-visible \"") + c.name + "\"\n");
        EXPECT_TRUE(r.failed()) << c.name;
        EXPECT_THAT(r.failureMessage(), HasSubstr(c.message)) << c.name;
    }
}

TEST_F(AutomationRunnerTest, WaitUntilTimesOutInGameTime) {
    world.time.setTimeScale(0.5f);
    run("wait-until screen \"Setup Screen\" 1\n");
    EXPECT_TRUE(runner->failed());
    // 1 s of game time at half speed takes 20 frames of 0.1 s.
    EXPECT_EQ(world.time.frameCount(), 20);
}

// At time scale 0 the game time stands still and the time-out alone could never expire. A second
// limit in real time ends the wait: 100 frames of 0.1 s are 10 s, for a time-out of 1 s.
TEST_F(AutomationRunnerTest, WaitUntilFailsEvenWhenTheGameClockStopped) {
    world.time.setTimeScale(0.0f);
    run("wait-until race-status 3 1\n");
    EXPECT_TRUE(runner->failed());
    EXPECT_THAT(runner->failureMessage(), HasSubstr("the clock stopped"));
    EXPECT_THAT(runner->failureMessage(), HasSubstr("the race status is 0"));
    // Ten times the time-out in frames of 0.1 s of real time.
    EXPECT_EQ(world.time.frameCount(), 100);
}

TEST_F(AutomationRunnerTest, InputCommandsNeedTheInputService) {
    // The command has to be the first one. A wait before it would let a frame run, and the
    // watcher's update dereferences this pointer.
    world.services.input = nullptr;
    run("hold L\n");
    EXPECT_TRUE(runner->failed());
    EXPECT_THAT(runner->failureMessage(), HasSubstr("no input service"));
}

TEST_F(AutomationRunnerTest, DestroyingARunningRunnerStopsItsRoutine) {
    // The cap of 3 frames stops the loop 0.3 s into a wait of 100 s, so the routine is still alive
    // when its runner is destroyed. Afterwards the world must hold no routine and no click may
    // come.
    run("wait 100\nclick \"Start Game Button\"\n", 3);
    EXPECT_TRUE(runner->running());
    runner.reset();
    world.runFrames(5, 100.0f);
    EXPECT_TRUE(clickFrames.empty());
    EXPECT_EQ(world.routines.count(), 0u);
}

TEST_F(AutomationRunnerTest, AnEmptyScriptEndsAtOnce) {
    runner = std::make_unique<AutomationRunner>(AutomationScript::parse("# nothing\n"), world.scene,
                                                host, &log);
    // Nothing counts as finished before start(), not even a script without commands; start() then
    // ends it without a single frame.
    EXPECT_FALSE(runner->finished());
    runner->start();
    EXPECT_TRUE(runner->finished());
    EXPECT_FALSE(runner->failed());
    EXPECT_FALSE(runner->running());
}

}  // namespace
}  // namespace engine
