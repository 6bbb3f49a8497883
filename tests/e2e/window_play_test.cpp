// The game in a real window on a virtual X display, played with real X input (xdotool): what a
// person at a desk does, through every layer from the X server to the runner's legs.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/online/leaderboard_page.h"
#include "tests/e2e/x_display.h"
#include "tests/game/online/real_board.h"
#include "tests/support/child_process.h"
#include "tests/support/process.h"
#include "tests/support/session_fixture.h"

namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using Clock = std::chrono::steady_clock;

/// Where a person would press: a control's centre in window pixels, as the script located it.
struct Spot {
    // A negative x marks a control that was never located; the tests check x for at least 0 before
    // they use a spot.
    int x = -1;
    int y = -1;
};

// Gives each test its own virtual screen, data directory and game process. A test launches the
// game with a script, waits for log lines that say where the controls are, sends input through
// xdotool, and judges the result by the exit code, the log and the stored preferences. The log
// file is the only channel from the running game back to the test, so the waits poll it.
class WindowedGame : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (test_support::onPath(tool))
                continue;
            // The machines that run the suite for the project have them (scripts/install-deps).
            if (std::getenv("CI") != nullptr)
                FAIL() << tool << " is missing";
            // Both macros return from SetUp, so no display is started without the tools, and gtest
            // then leaves the test body out. With CI set a missing tool is a failure, elsewhere a
            // skip.
            GTEST_SKIP() << tool << " is missing: run scripts/install-deps";
        }
        startDisplay();
    }

    /// A virtual screen of its own, on the first free display number.
    void startDisplay() {
        std::array<int, 2> pipe{};
        // Close-on-exec keeps both ends from leaking into child processes by accident; the write
        // end is handed over on purpose through passFd, and Xvfb is told to report on descriptor
        // 3.
        ASSERT_EQ(pipe2(pipe.data(), O_CLOEXEC), 0);
        ChildProcess::Options o;
        o.args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
        o.out = dir() / "xvfb.out";
        o.passFd = pipe[1];
        display_ = std::make_unique<ChildProcess>(o);
        // The parent's copy of the write end must go before the read loop: while it stayed open,
        // an Xvfb that died would not show as end of file, and the loop would sit out its timeout.
        close(pipe[1]);
        pollfd ready{pipe[0], POLLIN, 0};
        std::string number;
        char c = 0;
        // Xvfb writes its display number and a newline, so the bytes 9, 9, newline give "99" and
        // the name ":99". The 10 s limit applies to each byte; a timeout, end of file or read
        // error ends the loop too, and an empty number then fails the test with Xvfb's output.
        while (poll(&ready, 1, 10'000) == 1 && read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipe[0]);
        ASSERT_FALSE(number.empty()) << test_support::readWholeFile(dir() / "xvfb.out");
        displayName_ = ":" + number;
    }

    void launch(const std::string& scriptName, const std::vector<std::string>& extraArgs = {}) {
        ChildProcess::Options o;
        o.args = {
            (std::filesystem::path(SPRINT_BIN_DIR) / "sprint").string(),
            "--windowed",
            "--data-dir",
            dataDir().string(),
            "--script",
            (std::filesystem::path(SPRINT_SOURCE_DIR) / "tests/e2e/scripts" / scriptName).string(),
            "--seed",
            "7"};
        // Extra arguments go after the fixed ones, which is how a test adds the leaderboard's
        // address.
        o.args.insert(o.args.end(), extraArgs.begin(), extraArgs.end());
        const auto& [leakName, leakValue] = test_support::SYSTEM_GL_LEAKS_ALLOWED;
        // DISPLAY ties the game to this test's own screen, the same one xdotool is pointed at, and
        // the dummy driver spares the need for a sound device.
        o.extraEnv = {"DISPLAY=" + displayName_, "SDL_AUDIODRIVER=dummy",
                      leakName + "=" + leakValue};
        o.out = dir() / "sprint.out";
        game_ = std::make_unique<ChildProcess>(o);
        ASSERT_TRUE(game_->started());
    }

    /// The game's log line holding `text`; empty when the game ended or `limit` passed first.
    std::string logLine(const std::string& text, std::chrono::seconds limit) {
        // A limit of 0 s still reads the log once, which makes the call a plain check of what has
        // been logged so far.
        const auto until = Clock::now() + limit;
        for (;;) {
            // Asked before the log is read, not after: if the game has already ended, the read
            // that follows sees its complete log, so a line written just before the exit is not
            // missed.
            const bool alive = game_->running();
            std::istringstream log(test_support::readWholeFile(dataDir() / "log.txt"));
            // The search starts at the top each time and returns the first match, so a text logged
            // earlier in the session matches at once.
            for (std::string line; std::getline(log, line);) {
                if (line.find(text) != std::string::npos)
                    return line;
            }
            if (!alive || Clock::now() >= until)
                return "";
            std::this_thread::sleep_for(20ms);
        }
    }

    /// The control's centre from the script's `locate` line, once the script got there.
    Spot located(const std::string& control) {
        // The quotes keep a name from matching inside a longer one. For a line ending in "R
        // Button" is at 640 700, parsing starts after the marker and gives x 640, y 700; with no
        // line the spot stays at -1, -1.
        const std::string marker = "\"" + control + "\" is at ";
        const std::string line = logLine(marker, 120s);
        Spot spot;
        if (!line.empty())
            std::sscanf(line.c_str() + line.find(marker) + marker.size(), "%d %d", &spot.x,
                        &spot.y);
        return spot;
    }

    /// Runs xdotool on the test's display; its output.
    std::string xdotool(const std::string& args) const {
        // The string goes through a shell, so arguments with special characters need their own
        // quotes, as the window search has. Error output is merged into the result.
        const std::string command = "DISPLAY=" + displayName_ + " xdotool " + args + " 2>&1";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            std::array<char, 256> buffer{};
            while (std::fgets(buffer.data(), buffer.size(), p) != nullptr)
                out += buffer.data();
            pclose(p);
        }
        return out;
    }

    /// The game's window, given the keyboard focus as a click on it would (no window manager).
    std::string focusGameWindow() {
        // Up to 200 tries with 50 ms pauses, so at least 10 s for the window to appear. Only the
        // first id found is kept; the result is empty when none turned up.
        std::string id;
        for (int i = 0; i < 200 && id.empty(); ++i) {
            std::istringstream found(xdotool("search --name '^sprint$'"));
            std::getline(found, id);
            if (id.empty())
                std::this_thread::sleep_for(50ms);
        }
        // xdotool's key presses without a window argument go to whatever holds the focus, so this
        // has to come before any of them.
        if (!id.empty())
            xdotool("windowfocus " + id);
        return id;
    }

    /// Repeats one round of presses until the game logs `until` (or ends): true if it did.
    bool pressUntilLogged(const std::string& round, const std::string& until) {
        // Eight rounds go into one xdotool call so that the rhythm is not broken by starting a
        // process for each stride. A round of ARROW_STRIDES takes 0.3 s, so the log is looked at
        // about every 2.4 s.
        std::string rounds;
        for (int i = 0; i < 8; ++i)
            rounds += round + " ";
        const auto limit = Clock::now() + 120s;
        while (Clock::now() < limit && game_->running()) {
            xdotool(rounds);
            if (!logLine(until, 0s).empty())
                return true;
        }
        // One last look, for a line logged just before the game ended or the time ran out.
        return !logLine(until, 0s).empty();
    }

    // The tool's output is returned as printed, with its newline, which is why the expected values
    // end in one.
    std::string pref(const std::string& key) const {
        return test_support::runTool("sprint-prefs", {"--data-dir", dataDir().string(), "get", key},
                                     dir())
            .out;
    }

    // The game's output and its log together, for failure messages; gtest evaluates the streamed
    // call only when the assertion fails.
    std::string why() const {
        return test_support::readWholeFile(dir() / "sprint.out") +
               test_support::readWholeFile(dataDir() / "log.txt");
    }

    const std::filesystem::path& dir() const { return scratch_.path(); }
    std::filesystem::path dataDir() const { return dir() / "data"; }

    std::string displayName_;
    std::unique_ptr<ChildProcess> game_;

  private:
    game::test_support::TempDataDir scratch_;
    std::unique_ptr<ChildProcess> display_;
};

/// One stride of each leg: 0.1 s down, a short gap, as a person taps in rhythm.
constexpr const char* ARROW_STRIDES =
    "keydown Right sleep 0.1 keyup Right sleep 0.05 keydown Left sleep 0.1 keyup Left sleep 0.05";
// The largest float in seven digits, plus the newline; the stored best time must differ from it
// once a race has been run.
constexpr const char* STORED_NOTHING = "3.402823E+38\n";

TEST_F(WindowedGame, TheArrowKeysRunA100mAndClosingTheWindowOnTheResultsKeepsTheBestTime) {
    launch("window_arrow_keys.txt");
    ASSERT_GE(located("R Button").x, 0) << why();
    const std::string window = focusGameWindow();
    ASSERT_FALSE(window.empty());

    ASSERT_TRUE(pressUntilLogged(ARROW_STRIDES, "\"Results Back Button\" is at")) << why();
    ASSERT_TRUE(e2e::askWindowToClose(displayName_, std::stoul(window)));
    const auto closed = Clock::now();
    // The script would wait 30 s on the results, so an exit within 10 s can only come from the
    // close request.
    const std::optional<int> exit = game_->waitFor(10s);
    const auto took = std::chrono::duration<double>(Clock::now() - closed).count();
    ASSERT_TRUE(exit.has_value()) << "the game did not end when its window was closed";
    EXPECT_EQ(*exit, 0) << why();
    RecordProperty("close_to_exit_s", std::to_string(took));
    EXPECT_LT(took, 5.0) << "the script's 30 s wait ran on: the close was not seen";

    // Read after the process has ended, so it shows what was really written to disk.
    EXPECT_NE(pref("user_PB_100m"), STORED_NOTHING);
    EXPECT_FALSE(logLine("the game ended, its saves committed", 0s).empty());
}

TEST_F(WindowedGame, ARunWithTheArrowKeysInItsOwnFramesHoldsWhenTheLeaderboardRacesItAgain) {
    game::test::RealBoard board(game::test::boardExecutable(), dir());
    ASSERT_FALSE(board.url().empty()) << "sprint-board did not start";
    launch("window_arrow_keys.txt", {"--leaderboard", board.url()});
    ASSERT_GE(located("R Button").x, 0) << why();
    const std::string window = focusGameWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(pressUntilLogged(ARROW_STRIDES, "\"Results Back Button\" is at")) << why();

    // The run went out as the result sheet showed; the service raced it again and took it.
    std::optional<nlohmann::json> entries;
    // Polls for at least 10 s (200 pauses of 50 ms), since the entry appears some time after the
    // result sheet does.
    for (int i = 0; i < 200 && !(entries && !entries->empty()); ++i) {
        entries = board.firstPage(1);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(entries && !entries->empty()) << "no run arrived\n" << why();
    // stof stops at the trailing newline. The stored time is encoded the way the leaderboard
    // encodes it, so the scores can be compared exactly.
    const float best = std::stof(pref("user_PB_100m"));
    EXPECT_EQ((*entries)[0]["score"], game::LeaderboardPage::encodeTime(best)) << entries->dump();
    EXPECT_TRUE(logLine("the leaderboard refused", 0s).empty());
    ASSERT_TRUE(e2e::askWindowToClose(displayName_, std::stoul(window)));
    EXPECT_TRUE(game_->waitFor(10s).has_value());
}

TEST_F(WindowedGame, ALegKeyReboundByAQuickTapRunsTheRace) {
    launch("window_rebound_key.txt");
    ASSERT_GE(located("Settings Close Button").x, 0) << why();
    ASSERT_FALSE(focusGameWindow().empty());
    // Pressed and let go with no pause: within one frame of the game.
    xdotool("key --delay 0 k");

    ASSERT_GE(located("R Button").x, 0) << why();
    // The right leg now runs on k while the left keeps its arrow key. The return value is not
    // needed: the exit code and the stored key decide the test.
    pressUntilLogged(
        "keydown k sleep 0.1 keyup k sleep 0.05 keydown Left sleep 0.1 keyup Left sleep 0.05",
        "automation: the script ran to its end");
    const std::optional<int> exit = game_->waitFor(10s);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(*exit, 0) << why();
    // 107 is the ASCII code of the letter k.
    EXPECT_EQ(pref("Controls Right"), "107\n");
}

TEST_F(WindowedGame, TheMouseHeldOnTheOnScreenLegButtonsRunsA100m) {
    launch("window_mouse.txt");
    const Spot left = located("L Button");
    const Spot right = located("R Button");
    ASSERT_GE(right.x, 0) << why();
    const std::string window = focusGameWindow();
    ASSERT_FALSE(window.empty());

    // With --window the coordinates count from the window's corner, which matches the window
    // pixels that located returns.
    const auto at = [&window](Spot s) {
        return "mousemove --window " + window + " " + std::to_string(s.x) + " " +
               std::to_string(s.y);
    };
    // There is a single pointer, so each button is released before the move to the other one, and
    // the legs alternate without overlap.
    pressUntilLogged(at(right) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.05 " + at(left) +
                         " mousedown 1 sleep 0.1 mouseup 1 sleep 0.05",
                     "automation: the script ran to its end");
    const std::optional<int> exit = game_->waitFor(10s);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(*exit, 0) << why();
    EXPECT_NE(pref("user_PB_100m"), STORED_NOTHING);
}

TEST_F(WindowedGame, AVirtualGamepadRunsA100mAndUnpluggedMidRaceTheGameGoesOn) {
    launch("gamepad_race.txt");
    // No input is sent from here: the script plays the whole race, and the test waits for the game
    // to end by itself.
    const std::optional<int> exit = game_->waitFor(120s);
    ASSERT_TRUE(exit.has_value()) << why();
    EXPECT_EQ(*exit, 0) << why();
    EXPECT_NE(pref("user_PB_100m"), STORED_NOTHING);
}

}  // namespace
