// The game executable run headless, as a new user's machine and the automation scripts run it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "engine/prefs/preference_store.h"
#include "game/online/leaderboard_page.h"
#include "tests/game/online/real_board.h"
#include "tests/support/child_process.h"
#include "tests/support/process.h"
#include "tests/support/session_fixture.h"

namespace {

using test_support::runTool;

// Runs the game and the sprint-prefs tool as separate processes on one data folder, so a test sees
// what the game really stored and can change it between starts. Successive sprint() calls in a
// test share that folder, which makes the second call a second start.
class HeadlessGame : public ::testing::Test {
  protected:
    const std::filesystem::path& dir() const { return scratch_.path(); }
    std::filesystem::path dataDir() const { return dir() / "data"; }
    std::filesystem::path script(const std::string& name) const {
        return std::filesystem::path(SPRINT_SOURCE_DIR) / "tests/e2e/scripts" / name;
    }
    test_support::ProcessResult sprint(std::vector<std::string> args) const {
        // One seed, so a script meets the same racers and the same unlock windows every run.
        args.insert(args.begin(), {"--headless", "--seed", "1", "--data-dir", dataDir().string()});
        return runTool("sprint", args, dir());
    }
    // Gives only what the tool printed: a stored value ends with a newline, as in "1\n", and a key
    // that is not stored reads as "". The exit status is not looked at.
    std::string pref(const std::string& key) const {
        return runTool("sprint-prefs", {"--data-dir", dataDir().string(), "get", key}, dir()).out;
    }
    // ASSERT_EQ returns from the function it stands in, which must therefore return void. A
    // failure is recorded but ends only this helper, not the test that called it.
    void setPref(const std::string& key, const std::string& type, const std::string& value) const {
        ASSERT_EQ(runTool("sprint-prefs",
                          {"--data-dir", dataDir().string(), "set", key, type, value}, dir())
                      .exitCode,
                  0);
    }

  private:
    game::test_support::TempDataDir scratch_;
};

/// Frames of 1/60 s that take a start past the three-second health notice into the game.
const std::string PAST_THE_NOTICE = "200";

// Three starts on one folder. The first stores the agreement under the key "1001"; the second and
// third must find it there.
TEST_F(HeadlessGame, TheFirstStartAsksForAgreementLaterStartsShowOnlyTheNotice) {
    const auto first = sprint({"--script", script("consent_first.txt").string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(pref("1001"), "1\n");
    const auto second = sprint({"--script", script("consent_second.txt").string()});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The agreement is not asked for again.
    std::ofstream(dir() / "agree.txt") << "wait-frames 2\nclick \"Agree Button\"\n";
    // This start is meant to fail: a click on an inactive button ends the script with an error,
    // which shows that the agreement was not on offer.
    const auto again = sprint({"--script", (dir() / "agree.txt").string()});
    EXPECT_NE(again.exitCode, 0);
    EXPECT_NE(again.err.find("\"Agree Button\" is inactive"), std::string::npos) << again.err;
}

TEST_F(HeadlessGame, DecliningEndsTheGameAndStoresNothing) {
    const auto run = sprint({"--script", script("consent_decline.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto dump =
        runTool("sprint-prefs", {"--data-dir", dataDir().string(), "dump"}, dir()).out;
    EXPECT_EQ(dump, "{}\n") << "nothing of the game was set up or stored";
}

// The key "hasInitialSetup" decides between the two halves: without it a start writes the defaults
// over what is stored, with it the stored settings stay.
TEST_F(HeadlessGame, AFreshDataFolderGetsTheFirstRunDefaultsAndASecondStartResetsThem) {
    ASSERT_EQ(sprint({"--script", script("consent_first.txt").string()}).exitCode, 0);
    EXPECT_EQ(pref("Theme"), "0\n");
    EXPECT_EQ(pref("Camera Distance"), "0.5\n");
    EXPECT_EQ(pref("wr_local_100m"), "3.402823E+38:None\n");
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "log.txt"));

    // No racer was created, so the next start is still a first start.
    setPref("Theme", "int", "3");
    // Both values differ from the defaults, 0 and 276, so a start that did not reset them would be
    // noticed.
    setPref("Controls Left", "int", "97");
    // 200 frames of 1/60 s are about 3.3 s, just beyond the notice, so the start gets as far as
    // writing the defaults.
    ASSERT_EQ(sprint({"--frames", PAST_THE_NOTICE}).exitCode, 0);
    EXPECT_EQ(pref("Theme"), "0\n");
    EXPECT_EQ(pref("Controls Left"), "276\n");

    // Once a racer exists, settings survive a start.
    setPref("hasInitialSetup", "int", "1");
    setPref("Theme", "int", "3");
    ASSERT_EQ(sprint({"--frames", PAST_THE_NOTICE}).exitCode, 0);
    EXPECT_EQ(pref("Theme"), "3\n");
}

TEST_F(HeadlessGame, AScriptDrivesTheScreensAndTheNameEntry) {
    const auto run = sprint({"--script", script("first_visit.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(HeadlessGame, AFirstStartRacesTheNewRacerAndASecondStartRacesItAgain) {
    const auto first = sprint({"--script", script("first_race.txt").string()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string ids = pref("PLAYABLE RACER IDS");
    EXPECT_TRUE(ids.starts_with("Ann_")) << ids;
    EXPECT_EQ(ids.find(':'), std::string::npos) << "one racer: " << ids;
    // Offered as a ghost after its first saved run.
    EXPECT_EQ(pref("SAVED RACER IDS"), ids);
    // 3.402823E+38 is the largest float as the tool prints it, the value a time has before anyone
    // has run. Anything else here means that the race saved a time.
    EXPECT_NE(pref("user_PB_100m"), "3.402823E+38\n");

    const auto second = sprint({"--script", script("second_start.txt").string()});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The same single id shows that the second start used the stored racer and did not add
    // another.
    EXPECT_EQ(pref("PLAYABLE RACER IDS"), ids);
}

TEST_F(HeadlessGame, AVirtualGamepadRunsTheRaceAndOneUnpluggedMidRaceLeavesTheGameRunning) {
    const auto run = sprint({"--script", script("gamepad_race.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(pref("user_PB_100m"), "3.402823E+38\n");
}

// For each signal the game is started afresh, brought to a known point, signalled and timed. The
// point is a script step waiting for a screen that does not come, so the game would not end by
// itself there.
TEST_F(HeadlessGame, SigtermAndSigintEndTheGameAtOnceWithItsSavesCommitted) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // Also removes the log of the round before, whose text would otherwise satisfy waiting()
        // before this game got anywhere.
        std::filesystem::remove_all(dataDir());
        test_support::ChildProcess::Options o;
        o.args = {(std::filesystem::path(SPRINT_BIN_DIR) / "sprint").string(),
                  "--headless",
                  "--data-dir",
                  dataDir().string(),
                  "--script",
                  script("until_signalled.txt").string()};
        o.out = dir() / "signalled.out";
        test_support::ChildProcess game(o);
        // The log names the awaited screen once the script has reached that step, so the steps
        // before it are done by then.
        const auto waiting = [this] {
            return test_support::readWholeFile(dataDir() / "log.txt")
                       .find("A Screen That Never Comes") != std::string::npos;
        };
        // Up to 1000 looks, 10 ms apart, give the game at least 10 s. The loop also ends when the
        // game does, so an early exit is reported without the full wait.
        for (int i = 0; i < 1000 && game.running() && !waiting(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop can also end by time running out or the game exiting, so the condition is asked
        // once more before the signal is sent.
        ASSERT_TRUE(waiting()) << test_support::readWholeFile(o.out);

        game.signal(sig);
        const auto sent = std::chrono::steady_clock::now();
        // Ten seconds is only the limit for a game that hangs. The time really taken goes into the
        // test report as a property and is not compared with anything.
        const std::optional<int> exit = game.waitFor(std::chrono::seconds(10));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
        ASSERT_TRUE(exit.has_value()) << "still running";
        EXPECT_EQ(*exit, 0);
        RecordProperty(sig == SIGTERM ? "sigterm_to_exit_s" : "sigint_to_exit_s",
                       std::to_string(took.count()));
        // Read by another process after the game has ended, so the racer must have reached the
        // store on disk and not just the game's memory.
        EXPECT_TRUE(pref("PLAYABLE RACER IDS").starts_with("Sig_"));
        const std::string log = test_support::readWholeFile(dataDir() / "log.txt");
        EXPECT_NE(log.find("quit asked for"), std::string::npos);
        EXPECT_NE(log.find("the game ended, its saves committed"), std::string::npos);
    }
}

// Installs the build under a scratch prefix, checks the desktop entry and the icon there, then
// plays a script with the installed executable.
TEST_F(HeadlessGame, TheInstalledGameRunsFromAnyFolderWithItsMenuEntryAndIcon) {
    const std::filesystem::path prefix = dir() / "prefix";
    // cmake --install needs the top of the build tree, which is the folder above the one holding
    // the executables.
    const std::filesystem::path build = std::filesystem::path(SPRINT_BIN_DIR).parent_path();
    const std::string install = "cmake --install " + test_support::shellQuoted(build.string()) +
                                " --prefix " + test_support::shellQuoted(prefix.string()) +
                                " >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);

    const std::string entry =
        test_support::readWholeFile(prefix / "share/applications/sprint.desktop");
    EXPECT_NE(entry.find("Exec=sprint\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=sprint\n"), std::string::npos) << entry;
    const std::string icon =
        test_support::readWholeFile(prefix / "share/icons/hicolor/256x256/apps/sprint.png");
    // A PNG file starts with the byte 0x89 and the letters PNG. The escape ends before the P
    // because P is not a hexadecimal digit; a letter from A to F there would be read as part of
    // it.
    EXPECT_TRUE(icon.starts_with("\x89PNG")) << "the icon is a PNG";

    // Run from the root folder, far from the build: the game finds what it needs by itself.
    const std::string play =
        "cd / && " + test_support::shellQuoted((prefix / "bin/sprint").string()) +
        " --headless --data-dir " + test_support::shellQuoted(dataDir().string()) + " --script " +
        test_support::shellQuoted(script("first_visit.txt").string()) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(play.c_str()), 0);
    // The run's own output was thrown away, so the log is where trouble that did not change the
    // exit status would show.
    const std::string log = test_support::readWholeFile(dataDir() / "log.txt");
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[warning]"), std::string::npos) << log;
}

TEST_F(HeadlessGame, ARaceRunWithTheKeysHoldsWhenTheLeaderboardRacesItAgain) {
    // The service races every upload again in the game before it takes it.
    game::test::RealBoard board(game::test::boardExecutable(), dir());
    ASSERT_FALSE(board.url().empty()) << "sprint-board did not start";
    // Each start is a new device: its run is the only one of its player.
    for (const char* frameDt : {"0.016666668", "0.033333335", "0.0069444445"}) {
        // The frame lengths are 1/60, 1/30 and 1/144 s written as floats, so the race is uploaded
        // from a usual, a slow and a fast frame rate, and the service must reach the same result
        // for each.
        SCOPED_TRACE(frameDt);
        std::filesystem::remove_all(dataDir());
        const auto run = sprint({"--leaderboard", board.url(), "--frame-dt", frameDt, "--script",
                                 script("online_race.txt").string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(pref("UnsentScore 1"), "") << "nothing waits to be sent";
        const auto entries = board.firstPage(1);
        ASSERT_TRUE(entries && !entries->empty()) << "no run arrived";
        // The game's time is what the board holds for it.
        const float best = std::stof(pref("user_PB_100m"));
        // The board is started once for all three rounds, so its page can also hold the runs of
        // earlier rounds. The time of this run is therefore looked for among all entries instead
        // of being expected first.
        bool found = false;
        for (const auto& e : *entries)
            found = found || e["score"] == game::LeaderboardPage::encodeTime(best);
        EXPECT_TRUE(found) << best << " s is not among " << entries->dump();
    }
}

TEST_F(HeadlessGame, AReplayRunsEveryFinisherFromItsRecordingAndLeavesNoReplayRecord) {
    // The replay needs a recorded run, which this first race leaves in the store.
    ASSERT_EQ(sprint({"--script", script("first_race.txt").string()}).exitCode, 0);
    const auto run = sprint({"--script", script("replay.txt").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto dump =
        runTool("sprint-prefs", {"--data-dir", dataDir().string(), "dump"}, dir()).out;
    // The dump lists every key, so one search covers a replay record under any event or racer.
    EXPECT_EQ(dump.find("_REPLAY"), std::string::npos) << dump;
}

TEST_F(HeadlessGame, TheMainControlsAreVisibleFromSmallToUltraWideWindows) {
    // 4:3 at the smallest size, 16:9, and 21:9.
    for (const char* size : {"800x600", "1280x720", "2560x1080"}) {
        std::filesystem::remove_all(dataDir());
        // Calls runTool directly because sprint() has no way to pass environment variables.
        // XDG_DATA_HOME sends the desktop entry into the scratch folder instead of the user's own
        // data folder.
        const auto run = runTool("sprint",
                                 {"--headless", "--data-dir", dataDir().string(), "--size", size,
                                  "--script", script("main_controls_visible.txt").string()},
                                 dir(), {{"XDG_DATA_HOME", (dir() / "xdg").string()}});
        EXPECT_EQ(run.exitCode, 0) << size << ": " << run.err;
        // The setup screen's shortcut button wrote the desktop entry.
        EXPECT_TRUE(std::filesystem::exists(dir() / "xdg/applications/sprint.desktop")) << size;
        // Without this the entry from one size would satisfy the check for the next.
        std::filesystem::remove_all(dir() / "xdg");
    }
}

TEST_F(HeadlessGame, TheDrawnScreensReadAtFourAndAHalfToOne) {
    // Drawn for real, without a screen: SDL's offscreen driver renders through EGL.
    const auto run =
        runTool("sprint",
                {"--size", "800x600", "--data-dir", dataDir().string(), "--script",
                 script("readable_screens.txt").string()},
                dir(), {{"SDL_VIDEODRIVER", "offscreen"}, test_support::SYSTEM_GL_LEAKS_ALLOWED});
    // Status 2 together with "cannot" in the error output is taken as a machine without OpenGL,
    // and the test is skipped. Any other failure still counts below.
    if (run.exitCode == 2 && run.err.find("cannot") != std::string::npos)
        GTEST_SKIP() << "no OpenGL here: " << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string log = test_support::readWholeFile(dataDir() / "log.txt");
    EXPECT_NE(log.find("texts measured, each 4.5:1 or better"), std::string::npos)
        << "the texts were measured, not skipped";
    // The colon and space before the 0 matter: a bare "0 texts measured" would also match a screen
    // with 10 or 20 texts.
    EXPECT_EQ(log.find(": 0 texts measured"), std::string::npos) << "every screen has texts";
}

TEST_F(HeadlessGame, ClearingTheDataKeepsTheOldStoreAsideAndStartsAsTheFirstTime) {
    const auto run = sprint({"--script", script("service_pages.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The new store has no such key, so the tool prints nothing.
    EXPECT_EQ(pref("1001"), "") << "the agreement is asked for again";
    // The rest of the name after the prefix is not fixed here, so the files are counted by prefix.
    // Exactly one must exist: none would mean the old data was lost.
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
        if (entry.path().filename().string().starts_with("prefs.sqlite3.cleared-"))
            ++asides;
    EXPECT_EQ(asides, 1);
}

TEST_F(HeadlessGame, AFailedExpectationEndsTheRunWithWhatWasFound) {
    const auto file = dir() / "wrong.txt";
    // A fresh store holds "Theme" = 0, so expecting 4 must fail. The message has to name both the
    // key and the value found, hence the searches for Theme and 0.
    std::ofstream(file) << "wait-frames 2\nexpect-pref \"Theme\" 4\nquit\n";
    const auto run = sprint({"--script", file.string()});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("Theme"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find('0'), std::string::npos) << run.err;
}

TEST_F(HeadlessGame, AScriptThatDoesNotParseRunsNothing) {
    const auto file = dir() / "bad.txt";
    // The first line is valid and the misspelled command is on the second, so ":2:" must appear in
    // the message. The absence of a store shows that the whole script is parsed before the game
    // sets anything up.
    std::ofstream(file) << "wait-frames 2\nclik \"Start Game Button\"\n";
    const auto run = sprint({"--script", file.string()});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(":2:"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "prefs.sqlite3"));
}

TEST_F(HeadlessGame, ADataFolderThatCannotBeMadeIsAClearError) {
    // A regular file in place of the parent folder makes it impossible to create the data folder,
    // whatever the user's permissions.
    std::ofstream(dir() / "a-file") << "not a folder";
    const auto run = runTool(
        "sprint",
        {"--headless", "--frames", "1", "--data-dir", (dir() / "a-file" / "data").string()}, dir());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("a-file"), std::string::npos) << run.err;
}

TEST_F(HeadlessGame, ADamagedStoreIsMovedAsideAndANewOneStarted) {
    std::filesystem::create_directories(dataDir());
    std::ofstream(dataDir() / "prefs.sqlite3") << "this is not a database";
    const auto run = sprint({"--script", script("consent_first.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pref("Theme"), "0\n");
    int movedAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
        if (entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-")) {
            ++movedAside;
            // The damaged file must be kept byte for byte, so that nothing in it is lost by
            // starting a new store.
            EXPECT_EQ(test_support::readWholeFile(entry.path()), "this is not a database");
        }
    }
    EXPECT_EQ(movedAside, 1);
}

// Damages one link inside a long stored value, so the database still opens and most rows read, but
// the recorded run does not. The game must rescue the rest, say what was lost and keep the damaged
// file.
TEST_F(HeadlessGame, AStoreWithADamagedPageStartsWithEveryRowThatReads) {
    ASSERT_EQ(sprint({"--script", script("first_race.txt").string()}).exitCode, 0);
    // Break the chain of pages of the recorded run (only digits and separators fill them).
    const auto file = dataDir() / "prefs.sqlite3";
    std::string bytes = test_support::readWholeFile(file);
    std::vector<std::size_t> runPages;
    // Here page counts from 0, so starting at 1 skips the first page with the file header. The
    // condition keeps a whole 4096-byte page within bytes.
    for (std::size_t page = 1; (page + 1) * 4096 <= bytes.size(); ++page) {
        // SQLite continues a long value on overflow pages: 4 bytes with the number of the next
        // page, then content. Skipping them leaves 4096 - 4 = 4092 bytes to look at.
        const std::string_view content(bytes.data() + page * 4096 + 4, 4092);
        if (content.find_first_not_of("0123456789.,-E+:") == std::string_view::npos) {
            runPages.push_back(page);
        }
    }
    // With at least two such pages the recorded run surely spans a chain that can be broken.
    ASSERT_GE(runPages.size(), 2u);
    // Replaces the link of a middle page (the third of five, say) with 0x7fffffff, a page number
    // far beyond the end of the file. The literal has no zero byte, so exactly 4 bytes replace 4
    // and the other pages keep their places.
    bytes.replace(runPages[runPages.size() / 2] * 4096, 4, "\x7f\xff\xff\xff");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    const auto run = sprint({"--script", script("salvaged_start.txt").string()});
    // Losing one value is no reason to stop: the game starts, and the loss is told in the error
    // output.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("readable keys into a new store"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("could not be read and is lost"), std::string::npos) << run.err;
    int movedAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
        if (entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-")) {
            ++movedAside;
            // Compares inside EXPECT_TRUE, so a mismatch does not print two whole databases.
            EXPECT_TRUE(test_support::readWholeFile(entry.path()) == bytes);
        }
    }
    EXPECT_EQ(movedAside, 1);
}

}  // namespace
