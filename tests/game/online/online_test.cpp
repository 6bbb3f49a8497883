// The online adapter, the score sending and the leaderboard screen on loopback: against the real
// leaderboard service of this build, and against a fake one for what only a fake can do (be
// down, slow, talk garbage, answer with error statuses or out of order, show the requests).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "engine/input/key_code.h"
#include "engine/text/split.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/online/leaderboard_entry_button_controller.h"
#include "game/online/leaderboard_manager.h"
#include "game/online/leaderboard_page.h"
#include "game/online/play_fab_manager.h"
#include "game/online/rival_finder.h"
#include "game/racer/paths_for_event_record.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_data.h"
#include "game/racer/racer_id_list.h"
#include "game/racer/racer_record.h"
#include "game/racer/racer_store.h"
#include "game/racer/upload_package.h"
#include "game/scene/racer_factory.h"
#include "game/shell/global_controller.h"
#include "game/shell/notification_blip_controller.h"
#include "game/shell/pref_keys.h"
#include "game/shell/welcome_manager.h"
#include "game/ui/selection_button_script.h"
#include "game/ui/selection_list_script.h"
#include "game/ui/tooltip_controller.h"
#include "server/upload_check.h"
#include "tests/game/online/fake_board.h"
#include "tests/game/online/real_board.h"
#include "tests/support/recorded_run.h"
#include "tests/support/session_fixture.h"

namespace game::test {
namespace {

using Mode = FakeBoard::Mode;

/// Short bounds so a slow service fails quickly.
constexpr ServiceTimeouts QUICK{0.5f, 0.3f, 0.3f};
/// Wall-clock limit of any wait for an answer; requests are bounded far below it.
constexpr auto WAIT_LIMIT = std::chrono::seconds(10);

/// An upload package of `raceEvent` with a recognisable best time.
std::string package(int raceEvent, float best) {
    UploadPackage p;
    p.raceEvent = raceEvent;
    p.personalBest = best;
    p.racerName = "Sam";
    p.racerData = "record&paths";
    return p.encode().value();
}

class OnlineTest : public test_support::SessionTest {
  protected:
    /// The game goes first: its open connection would hold the fake service's shutdown.
    void TearDown() override { stopGame(); }
    /// Starts the game talking to `url` ("" for none); waits for the start-up sign-in.
    void start(const std::string& url) {
        startGame(0);
        adapter().setServiceUrl(url);
        adapter().setTimeouts(QUICK);
        runFrames(1);
        ASSERT_TRUE(runUntil([this] { return adapter().loggedIn || adapter().loginError; }));
    }
    /// Runs frames (letting answers arrive) until `done`; false when the wall limit passed.
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + WAIT_LIMIT;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// Runs frames until every request has been answered and applied, and nothing more has
    /// gone out for a few frames: an upload waiting for the one before it goes out a frame
    /// after that one has read its answer.
    bool settle() {
        constexpr int QUIET_FRAMES = 5;
        int quiet = 0;
        return runUntil([this, &quiet] {
            const bool idle = adapter().requestsOut() == 0 && !adapter().sendPending();
            quiet = idle ? quiet + 1 : 0;
            return quiet >= QUIET_FRAMES;
        });
    }
    GlobalController& gc() { return session().gc(); }
    PlayFabManager& adapter() { return *gc().playFabManager; }
    engine::PreferenceStore& prefs() { return session().prefs(); }
    std::string unsent(int raceEvent) {
        return prefs().getString(PrefKeys::unsentScore(raceEvent), "NA");
    }

    FakeBoard board;
};

// --- sign-in and the device id -------------------------------------------------------------

TEST_F(OnlineTest, StartUpSignsInWithOneDeviceIdKeptAcrossRuns) {
    start(board.url());
    EXPECT_TRUE(adapter().loggedIn);
    EXPECT_FALSE(adapter().loginError);
    EXPECT_EQ(adapter().thisUserPlayFabId, "p-me");
    EXPECT_EQ(adapter().thisUserDisplayName, "Me");
    const std::string id = prefs().getString(PlayFabManager::DEVICE_ID_KEY);
    EXPECT_GE(id.size(), 16u);

    // The next run, with the address as a stored setting this time, signs in as the same device.
    prefs().setString(PlayFabManager::SERVICE_URL_KEY, board.url());
    stopGame();
    startGame(0);
    adapter().setTimeouts(QUICK);
    runFrames(1);
    ASSERT_TRUE(runUntil([this] { return adapter().loggedIn || adapter().loginError; }));
    EXPECT_TRUE(adapter().loggedIn);
    EXPECT_EQ(board.deviceIds(), (std::vector<std::string>{id, id}));
    // The session token never reaches the log.
    for (const auto& line : session().logRecorder()->lines())
        EXPECT_EQ(line.text.find(FakeBoard::TOKEN), std::string::npos) << line.text;
}

TEST_F(OnlineTest, RenamingAndUnlinkingReachTheService) {
    start(board.url());
    adapter().setUserDisplayName("Speedy");
    ASSERT_TRUE(settle());
    EXPECT_EQ(adapter().thisUserDisplayName, "Speedy");
    // A refused rename keeps the name.
    board.mode = Mode::ErrorStatus;
    adapter().setUserDisplayName("Slowpoke");
    ASSERT_TRUE(settle());
    EXPECT_EQ(adapter().thisUserDisplayName, "Speedy");

    board.mode = Mode::Normal;
    adapter().unlinkAccount();
    ASSERT_TRUE(settle());
    EXPECT_EQ(board.unlinked(),
              std::vector<std::string>{prefs().getString(PlayFabManager::DEVICE_ID_KEY)});
}

TEST_F(OnlineTest, WithoutAServiceEveryRequestFailsAtOnce) {
    start("");
    EXPECT_TRUE(adapter().loginError);
    EXPECT_FALSE(adapter().loggedIn);
    // Even when something pretends the user is signed in, nothing waits for an answer.
    adapter().loggedIn = true;
    adapter().getLeaderboard(1, false, 0, 10);
    EXPECT_TRUE(adapter().leaderboardGetError);
    adapter().getLeaderboardEntryInfo(1, "p1");
    EXPECT_TRUE(adapter().leaderboardGetError);
    adapter().getThisUserLeaderboardInfo();
    EXPECT_TRUE(adapter().thisUserInfoError);
    adapter().sendLeaderboard(package(1, 10.0f));
    EXPECT_TRUE(adapter().leaderboardSendFailure);
    adapter().getWorldRecordInfo(2);
    EXPECT_TRUE(adapter().leaderboardGetError);
    EXPECT_EQ(adapter().selectedRaceEvent, 2);
    // A package that does not parse fails even before the sign-in is looked at.
    adapter().loggedIn = false;
    adapter().sendLeaderboard("not a package");
    EXPECT_TRUE(adapter().leaderboardSendFailure);
    EXPECT_FALSE(adapter().leaderboardSent);
}

// --- a service that is down, slow or talks garbage -----------------------------------------

TEST_F(OnlineTest, FaultyServiceEndsEveryRequestInItsFailureFlag) {
    struct Case {
        const char* what;
        Mode mode;
        bool closed;  // nothing listens on the port
    };
    const Case cases[] = {{"garbage", Mode::Garbage, false},
                          {"error status", Mode::ErrorStatus, false},
                          {"slow", Mode::Slow, false},
                          {"down", Mode::Normal, true}};
    start(board.url());
    ASSERT_TRUE(adapter().loggedIn);
    board.slowMs = 700;  // well past the read bound of QUICK
    FakeBoard closedBoard;
    const std::string closedUrl = closedBoard.url();
    closedBoard.stop();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board.mode = c.mode;
        adapter().setServiceUrl(c.closed ? closedUrl : board.url());

        adapter().getLeaderboard(1, false, 0, 10);
        ASSERT_TRUE(runUntil(
            [this] { return adapter().leaderboardLoaded || adapter().leaderboardGetError; }));
        EXPECT_TRUE(adapter().leaderboardGetError);

        adapter().getLeaderboardEntryInfo(1, "p3");
        ASSERT_TRUE(runUntil([this] {
            return adapter().userLeaderboardInfoRetrieved || adapter().leaderboardGetError;
        }));
        EXPECT_FALSE(adapter().userLeaderboardInfoRetrieved);

        adapter().getThisUserLeaderboardInfo();
        ASSERT_TRUE(runUntil(
            [this] { return adapter().thisUserInfoRetrieved || adapter().thisUserInfoError; }));
        EXPECT_TRUE(adapter().thisUserInfoError);

        adapter().sendLeaderboard(package(1, 10.0f));
        ASSERT_TRUE(runUntil(
            [this] { return adapter().leaderboardSent || adapter().leaderboardSendFailure; }));
        EXPECT_TRUE(adapter().leaderboardSendFailure);

        // Last, as a failed sign-in leaves the user signed out.
        adapter().login();
        ASSERT_TRUE(runUntil([this] { return adapter().loggedIn || adapter().loginError; }));
        EXPECT_TRUE(adapter().loginError);
        ASSERT_TRUE(settle());
        adapter().loggedIn = true;
    }
}

TEST_F(OnlineTest, QuittingCutsShortARequestUnderWay) {
    start(board.url());
    // The game's own bounds: a slow answer could hold the quit for seconds.
    adapter().setTimeouts(ServiceTimeouts{});
    adapter().setServiceUrl(board.url());
    board.mode = Mode::Slow;
    board.slowMs = 2500;
    adapter().getLeaderboard(1, false, 0, 10);
    runFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const auto quit = std::chrono::steady_clock::now();
    stopGame();
    EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::seconds(1))
        << "the quit waited for the service's answer";
}

TEST_F(OnlineTest, AnOlderAnswerNeverOverwritesANewerRequest) {
    start(board.url());
    // Slow enough that the two answers arrive in different frames.
    board.slowMs = 100;
    board.mode = Mode::Slow;
    adapter().getLeaderboard(1, false, 0, 10);
    adapter().getLeaderboard(1, false, 10, 10);
    ASSERT_TRUE(
        runUntil([this] { return adapter().leaderboardLoaded || adapter().leaderboardGetError; }));
    EXPECT_TRUE(adapter().leaderboardLoaded);
    EXPECT_EQ(adapter().leaderboardString.substr(0, 4), "p10*");
    EXPECT_EQ(board.pageQueries().size(), 2u);
}

// --- sending scores ---------------------------------------------------------------------------

TEST_F(OnlineTest, ScoreSentWhileSignInFailsIsKeptAndSentAfterTheNextSignIn) {
    board.mode = Mode::ErrorStatus;
    start(board.url());
    ASSERT_TRUE(adapter().loginError);
    const std::string pkg = package(2, 21.5f);
    gc().startRoutine(gc().handleLeaderboardSend(pkg, 2));
    ASSERT_TRUE(settle());
    EXPECT_EQ(unsent(2), pkg);
    EXPECT_FALSE(adapter().loggedIn);

    board.mode = Mode::Normal;
    adapter().loginError = false;
    gc().startRoutine(gc().handleLogin(true, false));
    ASSERT_TRUE(runUntil([this] { return adapter().loggedIn; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(board.packages(), std::vector<std::string>{pkg});
    EXPECT_EQ(unsent(2), "NA");
}

TEST_F(OnlineTest, TwoFailedUploadsKeepOnlyTheSecondPackage) {
    start(board.url());
    ASSERT_TRUE(adapter().loggedIn);
    board.refuseScores = true;
    const std::string first = package(1, 10.25f), second = package(1, 10.125f);
    // Side by side, as the re-send starts them.
    gc().startRoutine(gc().handleLeaderboardSend(first, 1));
    gc().startRoutine(gc().handleLeaderboardSend(second, 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(board.packages(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(unsent(1), second);
    EXPECT_EQ(unsent(0), "NA");
}

TEST_F(OnlineTest, UploadsSideBySideEachReadTheirOwnAnswer) {
    start(board.url());
    board.refuseFrom = 1;  // the first is accepted, the second refused
    const std::string first = package(1, 10.25f), second = package(1, 10.125f);
    gc().startRoutine(gc().handleLeaderboardSend(first, 1));
    gc().startRoutine(gc().handleLeaderboardSend(second, 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(board.packages(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(unsent(1), second);

    // A success deletes only its own package: one kept while it was on its way stays.
    board.refuseFrom = 1 << 30;
    gc().startRoutine(gc().handleLeaderboardSend(first, 1));
    prefs().setString(PrefKeys::unsentScore(1), second);
    ASSERT_TRUE(settle());
    EXPECT_EQ(board.packages().back(), first);
    EXPECT_EQ(unsent(1), second);
    gc().startRoutine(gc().handleLeaderboardSend(second, 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(unsent(1), "NA");
}

TEST_F(OnlineTest, SignInResendsEveryKeptScoreOnceAndKeepsTheOnesRefused) {
    start(board.url());
    // The start-up sign-in resends kept scores too once its routine resumes: let it finish
    // first, or the scores kept below go out twice.
    ASSERT_TRUE(settle());
    const std::string sixty = package(0, 6.6f), fourHundred = package(3, 47.0f);
    prefs().setString(PrefKeys::unsentScore(0), sixty);
    prefs().setString(PrefKeys::unsentScore(3), fourHundred);
    board.refuseScores = true;
    gc().startRoutine(gc().handleLogin(false, false));
    ASSERT_TRUE(runUntil([this] { return adapter().loggedIn; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(board.packages(), (std::vector<std::string>{sixty, fourHundred}));
    EXPECT_EQ(unsent(0), sixty);
    EXPECT_EQ(unsent(3), fourHundred);

    board.refuseScores = false;
    gc().startRoutine(gc().handleLogin(false, false));
    ASSERT_TRUE(runUntil([this] { return adapter().loggedIn; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(board.packages().size(), 4u);
    EXPECT_EQ(unsent(0), "NA");
    EXPECT_EQ(unsent(3), "NA");
}

TEST_F(OnlineTest, TwoSignInsCloseTogetherSendEachKeptScoreOnce) {
    start(board.url());
    ASSERT_TRUE(settle());
    const std::string sixty = package(0, 6.6f);
    prefs().setString(PrefKeys::unsentScore(0), sixty);
    gc().startRoutine(gc().handleLogin(false, false));
    gc().startRoutine(gc().handleLogin(false, false));
    ASSERT_TRUE(runUntil([this] { return adapter().loggedIn; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(board.packages(), std::vector<std::string>{sixty});
    EXPECT_EQ(unsent(0), "NA");
}

TEST_F(OnlineTest, ARacerSavedForTheLeaderboardIsSent) {
    start(board.url());
    auto racer = gc().racerStore().factory().makeRacer();
    auto& a = *racer->getComponent<PlayerAttributes>();
    a.racerName = "Sam";
    a.id = "Sam_Me_123456789";
    a.setPaths(40);
    a.pathLength = 40;
    *a.personalBests = {-1.0f, 11.5f, -1.0f, -1.0f};
    ASSERT_TRUE(gc().racerStore().saveRacer(racer, 1, {}, true, false));
    ASSERT_TRUE(settle());
    ASSERT_EQ(board.packages().size(), 1u);
    const auto sent = UploadPackage::decode(board.packages()[0]);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent.value().raceEvent, 1);
    EXPECT_FLOAT_EQ(sent.value().personalBest, 11.5f);
    EXPECT_EQ(sent.value().racerName, "Sam");
    EXPECT_EQ(unsent(1), "NA");
}

TEST_F(OnlineTest, WorldRecordIsTheFirstEntryOfTheBoard) {
    start(board.url());
    gc().getWorldRecordInfo(3);
    ASSERT_TRUE(runUntil([this] {
        return adapter().userLeaderboardInfoRetrieved || adapter().leaderboardGetError;
    }));
    ASSERT_TRUE(adapter().userLeaderboardInfoRetrieved);
    EXPECT_EQ(adapter().userPlayFabId, "p0");
    EXPECT_EQ(adapter().userScore, -90000);
    EXPECT_EQ(adapter().userRacerName, "Racer0");
    EXPECT_EQ(adapter().userDisplayName, "Player0");
    EXPECT_EQ(adapter().userTotalScore, "4321");
    EXPECT_EQ(board.pageQueries().back(), (FakeBoard::PageQuery{3, 0, 1, false}));

    // An empty board has no record.
    board.entries = 0;
    gc().getWorldRecordInfo(3);
    ASSERT_TRUE(runUntil([this] {
        return adapter().userLeaderboardInfoRetrieved || adapter().leaderboardGetError;
    }));
    EXPECT_TRUE(adapter().leaderboardGetError);
}

// --- the leaderboard screen -------------------------------------------------------------------

class LeaderboardScreenTest : public OnlineTest {
  protected:
    void openScreen(const std::string& url) {
        start(url);
        lbm = gc().leaderboardManager;
        ASSERT_TRUE(lbm);
        gc().LeaderboardScreen->setActive(true);
    }
    /// Loads `board` (or a page, through `action`) and waits for both loading routines.
    void load(const std::function<void()>& action) {
        action();
        ASSERT_TRUE(settle());
    }
    std::string rowText(std::size_t row, const char* name) {
        const auto rows = lbm->rows();
        if (row >= rows.size())
            return "<no row>";
        return rows[row]->findChild(name)->getComponent<engine::Text>()->text;
    }
    engine::Ref<engine::Button> rowButton(std::size_t row) {
        return lbm->rows().at(row)->getComponent<engine::Button>();
    }
    bool shown(const engine::Ref<engine::GameObject>& obj) { return obj && obj->activeSelf(); }
    bool eventButtonsUnlocked() {
        for (const auto& b : lbm->eventButtons)
            if (!b->interactable)
                return false;
        return !shown(lbm->loadingIcon);
    }
    /// A racer data text a download can be rebuilt from: `name`, best times 6.5, 9.9, 20.5
    /// and 45 s, and a run of `ticks` ticks at `speed` units a second, the right leg held from
    /// tick `firstPress` on (-1: never pressed).
    std::string validRacerData(const std::string& name = "Racer4", int ticks = 30,
                               float speed = 1.0f, int firstPress = -1) {
        auto racer = gc().racerStore().factory().makeRacer();
        auto& a = *racer->getComponent<PlayerAttributes>();
        a.racerName = name;
        a.setPaths(ticks);
        a.pathLength = ticks;
        for (int i = 0; i < ticks; ++i) {
            (*a.velMagPath)[static_cast<std::size_t>(i)] = speed;
            (*a.rightInputPath)[static_cast<std::size_t>(i)] = firstPress >= 0 && i >= firstPress;
        }
        *a.personalBests = {6.5f, 9.9f, 20.5f, 45.0f};
        a.finishTime = static_cast<float>(ticks) / 100.0f;
        const RacerData data{
            RacerRecord::fromAttributes(a, name + "_Someone_123456789").encode().value(),
            PathsForEventRecord::fromAttributes(a)->encode()};
        session().world().scene.destroy(racer);
        return data.encode();
    }

    /// Starts the real service of this build over an empty store of this test. Unless
    /// `verifying`, it takes the even-paced runs of believableRun (they are no game's runs).
    void startReal(bool verifying = false) {
        ASSERT_TRUE(std::filesystem::exists(boardExecutable())) << "sprint-board is not built";
        scratch = std::make_unique<test_support::TempDataDir>();
        real.emplace(
            boardExecutable(), scratch->path(),
            verifying ? std::vector<std::string>{} : std::vector<std::string>{"--trust-uploads"});
        ASSERT_FALSE(real->url().empty()) << "sprint-board did not start";
    }
    /// An upload package the service believes: `seconds` on `raceEvent` at an even pace.
    std::string believableRun(int raceEvent, float seconds, const std::string& racerName,
                              int firstPress = -1) {
        const int ticks = static_cast<int>(std::ceil(static_cast<double>(seconds) * 100.0));
        UploadPackage p;
        p.raceEvent = raceEvent;
        p.personalBest = seconds;
        p.racerName = racerName;
        p.racerData = validRacerData(racerName, ticks,
                                     board::UploadCheck::DISTANCE[raceEvent] / seconds, firstPress);
        return p.encode().value();
    }
    /// Fills `raceEvent` of the real service as the fake's boards are: place p is "Player<p>"
    /// with racer "Racer<p>", `first` + 0.01 p seconds.
    void seedPlayers(int raceEvent, int count, float first) {
        for (int p = 0; p < count; ++p) {
            const std::string n = std::to_string(p);
            const float seconds = first + 0.01f * static_cast<float>(p);
            ASSERT_EQ(real->addPlayer("seed-" + n, "Player" + n,
                                      believableRun(raceEvent, seconds, "Racer" + n)),
                      "");
        }
    }
    /// A loopback address where nothing listens.
    static std::string unreachableUrl() {
        FakeBoard gone;
        gone.stop();
        return gone.url();
    }

    engine::Ref<LeaderboardManager> lbm;
    std::unique_ptr<test_support::TempDataDir> scratch;
    /// Declared last: the game (stopped in TearDown) lets go of its connection before this goes.
    std::optional<RealBoard> real;
};

TEST_F(LeaderboardScreenTest, EntryResetsToGlobalWithNoBoardChosen) {
    openScreen(board.url());
    EXPECT_EQ(lbm->leaderboardMode, LeaderboardManager::GLOBAL);
    EXPECT_EQ(lbm->headerText->text, "全球排行");
    EXPECT_TRUE(shown(lbm->selectEventIndicator));
    EXPECT_TRUE(lbm->rows().empty());
    lbm->toggleLeaderboardMode();
    EXPECT_EQ(lbm->headerText->text, "朋友排行");
    gc().LeaderboardScreen->setActive(false);
    gc().LeaderboardScreen->setActive(true);
    EXPECT_EQ(lbm->headerText->text, "全球排行");
}

TEST_F(LeaderboardScreenTest, ShortPagesZeroScoresScoreBoardsAndFriends) {
    board.entries = 8;
    board.zeroScorePlace = 2;
    openScreen(board.url());
    load([this] { lbm->init(0); });
    EXPECT_EQ(lbm->entriesOnPage, 9);
    EXPECT_EQ(lbm->rows().size(), 7u);  // the entry with score 0 is not shown
    EXPECT_EQ(rowText(2, "Text_Placing"), "4");
    const std::size_t queries = board.pageQueries().size();
    load([this] { lbm->nextPage(); });
    EXPECT_EQ(board.pageQueries().size(), queries);

    load([this] { lbm->init(4); });
    EXPECT_EQ(rowText(0, "Text_Score"), "1234 pts");
    EXPECT_EQ(rowText(2, "Text_Score"), "1232 pts");  // no score 0 on a score board here
    EXPECT_FALSE(rowButton(0)->interactable);

    lbm->toggleLeaderboardMode();
    load([this] { lbm->refresh(); });
    EXPECT_EQ(board.pageQueries().back(), (FakeBoard::PageQuery{4, 0, 10, true}));
}

TEST_F(LeaderboardScreenTest, NoConnectionWhenSignedOutOrTheReadFails) {
    const struct {
        const char* what;
        bool service;
        Mode mode;
    } cases[] = {{"no service", false, Mode::Normal},
                 {"refused sign-in", true, Mode::ErrorStatus},
                 {"garbage", true, Mode::Garbage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        board.mode = c.mode;
        openScreen(c.service ? board.url() : "");
        load([this] { lbm->init(1); });
        EXPECT_TRUE(shown(lbm->noConnectionIndicator));
        EXPECT_TRUE(lbm->rows().empty());
        EXPECT_TRUE(eventButtonsUnlocked());
        EXPECT_FALSE(lbm->yourRankButton->interactable);
        stopGame();
    }
}

TEST_F(LeaderboardScreenTest, AFailedDownloadUnlocksTheRowsAndSaysSo) {
    openScreen(board.url());
    // A valid download with one value of its record or run spoiled.
    const auto spoiled = [this](bool inRecord, std::size_t field, const std::string& value) {
        auto data = RacerData::decode(validRacerData()).value();
        std::string& text = inRecord ? data.record : data.paths;
        auto fields = engine::split(text, ':');
        fields[field] = value;
        text = engine::join(fields, ":");
        return data.encode();
    };
    const struct {
        const char* what;
        Mode mode;
        std::string data;
    } cases[] = {
        {"entry read fails", Mode::ErrorStatus, validRacerData()},
        {"racer data does not load", Mode::Normal, "garbage&more"},
        {"a stat is NaN", Mode::Normal, spoiled(true, 8, "NaN")},
        {"a stat is 1E+30", Mode::Normal, spoiled(true, 16, "1E+30")},
        {"a proportion is NaN", Mode::Normal, spoiled(true, 50, "NaN")},
        {"a speed of the run is infinite", Mode::Normal,
         spoiled(false, 2, "Infinity," + engine::join(std::vector<std::string>(30, "1"), ","))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        board.mode = Mode::Normal;
        board.setRacerData(c.data);
        load([this] { lbm->init(1); });
        board.mode = c.mode;
        ASSERT_TRUE(rowButton(1)->click());
        ASSERT_TRUE(settle());
        EXPECT_TRUE(rowButton(0)->interactable);
        EXPECT_EQ(lbm->tooltipController->text->text, "Download failed!");
        EXPECT_EQ(gc().downloadedGhosts, 0);
        EXPECT_TRUE(RacerIdList(prefs(), RacerIdList::SAVED_RACER_MEMORY).ids().empty());
    }
}

// --- the same screen scenarios against the fake and the real service -------------------------

enum class Service { Fake, Real };

class ScreenScenarioTest : public LeaderboardScreenTest,
                           public testing::WithParamInterface<Service> {
  protected:
    bool fake() const { return GetParam() == Service::Fake; }
    /// Opens the screen on a service whose `raceEvent` board holds the fake's 23 players
    /// (place p: "Player<p>", "Racer<p>", 9.000 + 0.01 p s on the 100m): the fake always does,
    /// the real one is seeded so. The user has no entry on the real one yet.
    void openFull(int raceEvent) {
        if (fake()) {
            openScreen(board.url());
            return;
        }
        startReal();
        openScreen(real->url());
        seedPlayers(raceEvent, 23, FIRST_TIME[raceEvent]);
    }
    /// Puts the user at `place` of `raceEvent`. The real service keeps only a player's best, so
    /// there the places must come from last to first: each is a run just ahead of the seeded
    /// player at that place, sent as the race sends it.
    void placeUser(int raceEvent, int place) {
        if (fake()) {
            board.myPlace = place;
            return;
        }
        const float seconds = FIRST_TIME[raceEvent] + 0.01f * static_cast<float>(place) - 0.005f;
        gc().startRoutine(
            gc().handleLeaderboardSend(believableRun(raceEvent, seconds, "Mine"), raceEvent));
        ASSERT_TRUE(settle());
        ASSERT_EQ(unsent(raceEvent), "NA") << "the run was not taken";
    }
    /// Only the fake sees the requests themselves; on the real service the rows shown say it.
    void expectLastQuery(const FakeBoard::PageQuery& q) {
        if (fake()) {
            EXPECT_EQ(board.pageQueries().back(), q);
        }
    }
    std::size_t queriesSeen() { return fake() ? board.pageQueries().size() : 0; }

    /// Time of place 0 of a seeded board, slow enough for the service to believe it.
    static constexpr float FIRST_TIME[4] = {6.0f, 9.0f, 20.0f, 45.0f};
};

INSTANTIATE_TEST_SUITE_P(OnBothServices, ScreenScenarioTest,
                         testing::Values(Service::Fake, Service::Real),
                         [](const testing::TestParamInfo<Service>& p) {
                             return p.param == Service::Fake ? "Fake" : "Real";
                         });

TEST_P(ScreenScenarioTest, PagesOfTenRowsAndTheirTexts) {
    openFull(1);
    load([this] { lbm->init(1); });
    EXPECT_FALSE(shown(lbm->selectEventIndicator));
    EXPECT_FALSE(shown(lbm->noConnectionIndicator));
    EXPECT_TRUE(eventButtonsUnlocked());
    ASSERT_EQ(lbm->rows().size(), 10u);
    EXPECT_EQ(lbm->entriesOnPage, 11);
    EXPECT_EQ(engine::split(adapter().leaderboardString, ':').size(), 11u);
    EXPECT_EQ(rowText(0, "Text_Placing"), "1");
    EXPECT_EQ(rowText(0, "Text_Username"), "Player0");
    EXPECT_EQ(rowText(0, "Text_Racername"), "Racer0");
    EXPECT_EQ(rowText(0, "Text_Score"), "9.000 sec");
    EXPECT_EQ(rowText(9, "Text_Score"), "9.090 sec");
    EXPECT_EQ(lbm->pageNumText->text, "1");
    expectLastQuery({1, 0, 10, false});

    // 23 entries: pages 0 and 1 are full, page 2 holds 3 and is the last.
    load([this] { lbm->nextPage(); });
    EXPECT_EQ(lbm->pageNumText->text, "2");
    EXPECT_EQ(rowText(0, "Text_Placing"), "11");
    load([this] { lbm->nextPage(); });
    EXPECT_EQ(lbm->rows().size(), 3u);
    EXPECT_EQ(lbm->entriesOnPage, 4);
    load([this] { lbm->nextPage(); });
    EXPECT_EQ(lbm->pageNum, 2);
    EXPECT_EQ(rowText(0, "Text_Placing"), "21");
    expectLastQuery({1, 20, 10, false});

    load([this] { lbm->prevPage(); });
    EXPECT_EQ(lbm->pageNum, 1);
    load([this] { lbm->refresh(); });
    EXPECT_EQ(lbm->pageNum, 0);
    const std::size_t queries = queriesSeen();
    load([this] { lbm->prevPage(); });
    EXPECT_EQ(lbm->pageNum, 0);
    EXPECT_EQ(queriesSeen(), queries);  // page 0 has no page before it
}

TEST_P(ScreenScenarioTest, YourRankJumpsToThePageOfTheUsersPlace) {
    const struct {
        int place;
        int page;
        const char* rank;
    } cases[] = {{23, 2, "#24"}, {10, 1, "#11"}, {9, 0, "#10"}, {0, 0, "#1"}};  // last first
    openFull(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        placeUser(2, c.place);
        load([this] { lbm->init(2); });
        EXPECT_TRUE(lbm->yourRankButton->interactable);
        EXPECT_EQ(lbm->yourRankNumText->text, c.rank);
        load([this] { lbm->yourRankButton->click(); });
        EXPECT_EQ(lbm->pageNum, c.page);
        EXPECT_EQ(lbm->pageNumText->text, std::to_string(c.page + 1));
        EXPECT_EQ(rowText(0, "Text_Placing"), std::to_string(10 * c.page + 1));
        expectLastQuery({2, 10 * c.page, 10, false});
    }
}

TEST_P(ScreenScenarioTest, EachDownloadStoresANewSavedGhost) {
    openFull(1);
    board.setRacerData(validRacerData());  // the real players carry their own
    const int ghostsBefore = gc().downloadedGhosts;
    load([this] { lbm->init(1); });
    ASSERT_GE(lbm->rows().size(), 5u);

    std::vector<std::string> ids;
    for (int download = 0; download < 2; ++download) {
        ASSERT_TRUE(rowButton(4)->click());
        EXPECT_FALSE(rowButton(0)->interactable);  // the rows wait for the download
        ASSERT_TRUE(settle());
        EXPECT_TRUE(rowButton(0)->interactable);
        EXPECT_EQ(lbm->tooltipController->text->text, "Downloaded!");
        const auto saved = RacerIdList(prefs(), RacerIdList::SAVED_RACER_MEMORY).ids();
        ASSERT_EQ(saved.size(), ids.size() + 1);
        ids.push_back(saved.back());
    }
    EXPECT_NE(ids[0], ids[1]);
    for (const auto& id : ids) {
        EXPECT_EQ(id.rfind("Racer4_Player4_", 0), 0u) << id;
        // Only the downloaded event keeps its time.
        auto racer = gc().racerStore().loadRacer(id, 1, "Ghost (Back End)", false, false);
        ASSERT_TRUE(racer) << id;
        const auto bests = *racer->getComponent<PlayerAttributes>()->personalBests;
        EXPECT_EQ(bests, (std::array<float, 4>{-1.0f, 9.9f, -1.0f, -1.0f}));
        session().world().scene.destroy(racer);
    }
    EXPECT_EQ(gc().downloadedGhosts, ghostsBefore + 2);
    EXPECT_EQ(prefs().getInt(PrefKeys::DOWNLOADED_GHOSTS), ghostsBefore + 2);
    EXPECT_EQ(gc().savedRacerIDs, RacerIdList(prefs(), RacerIdList::SAVED_RACER_MEMORY).read());
}

// --- the real service only --------------------------------------------------------------------

using RealServiceTest = LeaderboardScreenTest;

/// The leaderboard screen as a person works it: pointer clicks and typing as SDL events.
class PersonOnTheBoardTest : public LeaderboardScreenTest {
  protected:
    engine::Ref<engine::GameObject> named(const char* name) {
        return session().world().scene.find(name);
    }
    /// Pointer down and up over the centre of `control`; then lets the answers come.
    void clickOn(const engine::Ref<engine::GameObject>& control) {
        ASSERT_TRUE(control);
        const glm::vec2 at = sdl(engine::RectTransform::screenRectOf(*control).center());
        ASSERT_FALSE(person().pointerButton(at, true));
        runFrames(1);
        ASSERT_FALSE(person().pointerButton(at, false));
        runFrames(1);
        ASSERT_TRUE(settle());
    }
    /// Clicks `name` once it is shown and no fade covers it.
    void clickWhenShown(const char* name) {
        ASSERT_TRUE(runUntil([&] { return named(name) && !named("Transition Screen"); })) << name;
        clickOn(named(name));
    }
    /// Clicks into the display name field, rubs out what it holds, types `text`, presses
    /// Return and clicks the rename button.
    void rename(const std::string& text) {
        clickOn(named("Display Name Input"));
        const auto field = named("Display Name Input")->getComponent<engine::InputField>();
        ASSERT_TRUE(field->isFocused());
        while (!field->text().empty())
            pressKey(engine::key::BACKSPACE);
        ASSERT_FALSE(person().text(text));
        runFrames(1);
        pressKey(engine::key::RETURN);
        clickOn(named("Rename Button"));
    }
    std::string tooltip() { return lbm->tooltipController->text->text; }
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < lbm->rows().size(); ++i)
            names.push_back(rowText(i, "Text_Username"));
        return names;
    }
    engine::Ref<engine::GameObject> friendButton(std::size_t row) {
        return lbm->rows().at(row)->findChild(LeaderboardEntryButtonController::FRIEND_BUTTON);
    }
};

TEST_F(PersonOnTheBoardTest, NamesThemselvesAndBefriendsARowWhoThenShowsOnTheFriendsBoard) {
    startReal();
    start(real->url());
    // The way a first start goes: the welcome window, the start screen, its leaderboard button,
    // the leaderboard's tip window.
    clickWhenShown("Welcome Close Button");
    clickWhenShown("Leaderboard Button");
    clickWhenShown("Tips Close Button");
    lbm = gc().leaderboardManager;
    ASSERT_TRUE(lbm->gameObject()->activeInHierarchy());
    ASSERT_EQ(real->addPlayer("bea-device", "Bea", believableRun(1, 9.5f, "Fast")), "");
    ASSERT_EQ(real->addPlayer("cal-device", "Cal", believableRun(1, 9.8f, "Slow")), "");
    gc().startRoutine(gc().handleLeaderboardSend(believableRun(1, 10.2f, "Mine"), 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(named("Display Name Input")->getComponent<engine::InputField>()->text(),
              adapter().thisUserDisplayName);

    rename("Ann the Fast");
    EXPECT_EQ(tooltip(), "名字已改为 Ann the Fast");
    EXPECT_EQ(adapter().thisUserDisplayName, "Ann the Fast");
    // A name the service refuses says why and changes nothing.
    rename("Ann#1");
    EXPECT_EQ(tooltip(), "改名失败: the display name may not hold any of # & : * _");
    EXPECT_EQ(adapter().thisUserDisplayName, "Ann the Fast");

    clickOn(named("Leaderboard 100m Button"));
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"Bea", "Cal", "Ann the Fast"}));
    EXPECT_TRUE(friendButton(0)->activeSelf());
    EXPECT_FALSE(friendButton(2)->activeSelf()) << "no befriending oneself";
    clickOn(friendButton(0));
    EXPECT_EQ(tooltip(), "已加为好友: Bea");
    EXPECT_FALSE(friendButton(0)->getComponent<engine::Button>()->interactable);
    EXPECT_EQ(friendButton(0)->findChild("Text")->getComponent<engine::Text>()->text, "已加");
    EXPECT_EQ(lbm->rows().size(), 3u) << "adding a friend downloads no ghost";

    clickOn(named("Leaderboard Mode Button"));
    clickOn(named("Leaderboard 100m Button"));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Bea", "Ann the Fast"}));
    EXPECT_FALSE(friendButton(0)->activeSelf()) << "a friend already";
}

TEST_F(RealServiceTest, ScoresKeptWhileTheServiceIsUnreachableArriveOnceItAnswers) {
    // Only the last package kept on a board is sent: the faster first run never arrives.
    const struct {
        const char* what;
        int raceEvent;
        std::vector<std::pair<float, const char*>> runs;  // seconds, racer name
    } cases[] = {{"one run", 2, {{21.5f, "Sam"}}},
                 {"two runs side by side", 1, {{9.5f, "First"}, {9.75f, "Second"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(unreachableUrl());
        ASSERT_TRUE(adapter().loginError);
        std::vector<std::string> packages;
        for (const auto& [seconds, name] : c.runs)
            packages.push_back(believableRun(c.raceEvent, seconds, name));
        for (const std::string& pkg : packages)
            gc().startRoutine(gc().handleLeaderboardSend(pkg, c.raceEvent));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(adapter().loggedIn);
        EXPECT_EQ(unsent(c.raceEvent), packages.back());
        for (int other = 0; other < 4; ++other)
            if (other != c.raceEvent) {
                EXPECT_EQ(unsent(other), "NA") << other;
            }

        startReal();
        adapter().setServiceUrl(real->url());
        adapter().loginError = false;
        gc().startRoutine(gc().handleLogin(true, false));
        ASSERT_TRUE(runUntil([this] { return adapter().loggedIn || adapter().loginError; }));
        ASSERT_TRUE(adapter().loggedIn);
        ASSERT_TRUE(settle());
        EXPECT_EQ(unsent(c.raceEvent), "NA");

        const auto entry = real->entryOf(c.raceEvent, adapter().thisUserPlayFabId);
        ASSERT_TRUE(entry) << "nothing arrived";
        EXPECT_EQ((*entry)["score"], LeaderboardPage::encodeTime(c.runs.back().first));
        EXPECT_EQ((*entry)["racer_name"], c.runs.back().second);
        EXPECT_EQ((*entry)["display_name"], adapter().thisUserDisplayName);
        stopGame();  // its open connection would hold the service's shutdown
        real.reset();
    }
}

TEST_F(RealServiceTest, TakesARunAndGivesItBackAsAGhost) {
    startReal();
    openScreen(real->url());
    seedPlayers(1, 25, 10.0f);
    ASSERT_TRUE(adapter().loggedIn);
    EXPECT_FALSE(adapter().thisUserDisplayName.empty());
    load([this] { lbm->init(1); });
    ASSERT_EQ(lbm->rows().size(), 10u);
    EXPECT_EQ(lbm->entriesOnPage, 11);
    EXPECT_FALSE(lbm->yourRankButton->interactable);  // no entry of ours yet

    // An even 100m run of 9.9 s (200 units), as the race saves it, goes to the top; its legs
    // went 0.18 s after the gun.
    const std::string pkg = believableRun(1, 9.9f, "Even", 18);
    gc().startRoutine(gc().handleLeaderboardSend(pkg, 1));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(adapter().leaderboardSent);
    EXPECT_EQ(unsent(1), "NA");

    load([this] { lbm->init(1); });
    EXPECT_TRUE(lbm->yourRankButton->interactable);
    EXPECT_EQ(lbm->yourRankNumText->text, "#1");
    EXPECT_EQ(rowText(0, "Text_Score"), "9.900 sec");
    EXPECT_EQ(rowText(0, "Text_Racername"), "Even");
    EXPECT_EQ(rowText(1, "Text_Score"), "10.000 sec");
    EXPECT_EQ(rowText(1, "Text_Username"), "Player0");
    // The service read the reactions out of the runs: Player0's never pressed a leg.
    EXPECT_EQ(rowText(0, "Text_Reaction"), "反应 0.18");
    EXPECT_EQ(rowText(1, "Text_Reaction"), "");

    ASSERT_TRUE(rowButton(0)->click());
    ASSERT_TRUE(settle());
    EXPECT_EQ(lbm->tooltipController->text->text, "Downloaded!");
    const auto saved = RacerIdList(prefs(), RacerIdList::SAVED_RACER_MEMORY).ids();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].rfind("Even_" + adapter().thisUserDisplayName + "_", 0), 0u) << saved[0];
}

// --- the rival on the setup screen ------------------------------------------------------------

class RivalTest : public LeaderboardScreenTest {
  protected:
    /// A person's click at the middle of `object` on screen.
    void click(const engine::GameObject& object) {
        const glm::vec2 at = sdl(engine::RectTransform::screenRectOf(object).center());
        EXPECT_FALSE(person().pointerButton(at, true));
        EXPECT_FALSE(person().pointerButton(at, false));
        runFrames(2);
    }
    /// Past the welcome window to the setup screen.
    void toSetupScreen() {
        runFrames(30);
        const auto welcome = gc().welcomeManager->window;
        if (welcome && welcome->activeSelf())
            click(*welcome->findDescendant("Welcome Close Button"));
        gc().goSetupScreen();
        runFrames(40);
        ASSERT_TRUE(gc().SetupScreen->activeSelf());
    }
    /// A person's click on the Rival Button, then frames until the finder has spoken.
    std::string pressRival() {
        RivalFinder& finder = *gc().SetupScreen->getComponent<RivalFinder>();
        finder.lastNotice.clear();
        click(*gc().SetupScreen->findDescendant("Rival Button"));
        EXPECT_TRUE(runUntil([&] { return !finder.lastNotice.empty(); }));
        settle();
        return finder.lastNotice;
    }
    std::vector<std::string> savedGhosts() {
        return RacerIdList(prefs(), RacerIdList::SAVED_RACER_MEMORY).ids();
    }
    bool selectedGhost(const std::string& id) {
        const auto button = gc().ghostSelectButtonList->getButtonScript(id);
        return button && button->selected;
    }
};

TEST_F(RivalTest, OneClickAddsTheEntryJustAboveOnceAndSaysWhyWhenThereIsNone) {
    startReal();
    start(real->url());
    ASSERT_TRUE(adapter().loggedIn);
    seedPlayers(1, 5, 10.0f);  // places 0 to 4: 10.00 s to 10.04 s
    toSetupScreen();
    EXPECT_EQ(pressRival(), RivalFinder::NO_PLACE_TEXT) << "no time of ours on the board yet";
    EXPECT_TRUE(savedGhosts().empty());

    gc().startRoutine(gc().handleLeaderboardSend(believableRun(1, 10.025f, "Me"), 1));
    ASSERT_TRUE(settle());  // place 3, behind Racer2's 10.02 s
    EXPECT_EQ(pressRival(), std::string(RivalFinder::ADDED_TEXT) + "Racer2");
    const auto saved = savedGhosts();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].rfind("Racer2_Player2_", 0), 0u) << saved[0];
    EXPECT_TRUE(selectedGhost(saved[0])) << "ready to race";

    // The same entry again: kept from the first download, selected, not downloaded twice.
    gc().ghostSelectButtonList->getButtonScript(saved[0])->toggle(false);
    EXPECT_EQ(pressRival(), std::string(RivalFinder::ADDED_TEXT) + "Racer2");
    EXPECT_EQ(savedGhosts(), saved);
    EXPECT_TRUE(selectedGhost(saved[0]));

    gc().startRoutine(gc().handleLeaderboardSend(believableRun(1, 9.95f, "Me"), 1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(pressRival(), RivalFinder::FIRST_TEXT);
    EXPECT_EQ(savedGhosts(), saved);
}

TEST_F(RivalTest, OfflineItSaysSo) {
    start(unreachableUrl());
    ASSERT_TRUE(adapter().loginError);
    toSetupScreen();
    EXPECT_EQ(pressRival(), RivalFinder::OFFLINE_TEXT);
    EXPECT_TRUE(savedGhosts().empty());
}

TEST_F(RealServiceTest, AServiceThatRacesRunsAgainTakesARealRunAndRefusesAFasterClaim) {
    startReal(true);
    // An upload is answered once its run has been raced again: the game's own bounds.
    startGame(0);
    adapter().setServiceUrl(real->url());
    runFrames(1);
    ASSERT_TRUE(runUntil([this] { return adapter().loggedIn || adapter().loginError; }));
    ASSERT_TRUE(adapter().loggedIn);
    const RunClaim run = test_support::recordedRun(RACE_EVENT_100M, 60.0f, 3);
    const UploadRun sent{run.lane, run.frames.encode()};

    gc().startRoutine(gc().handleLeaderboardSend(test_support::packageOf(run), 1, sent));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(adapter().leaderboardSent);
    const auto entry = real->entryOf(1, adapter().thisUserPlayFabId);
    ASSERT_TRUE(entry) << "the real run is not on the board";
    EXPECT_EQ((*entry)["score"], LeaderboardPage::encodeTime(run.time));

    // The same run claiming half a second less: refused, told, and never sent again.
    RunClaim forged = run;
    forged.time -= 0.5f;
    gc().startRoutine(gc().handleLeaderboardSend(test_support::packageOf(forged), 1, sent));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(adapter().leaderboardSendFailure);
    EXPECT_TRUE(adapter().leaderboardSendRefused);
    EXPECT_EQ(unsent(1), "NA");
    EXPECT_EQ(prefs().getString(PrefKeys::unsentRun(1), "NA"), "NA");
    EXPECT_NE(gc().notificationBlipController->text->text.find("could not confirm"),
              std::string::npos);
    EXPECT_EQ((*real->entryOf(1, adapter().thisUserPlayFabId))["score"],
              LeaderboardPage::encodeTime(run.time));

    // A run that could not be sent keeps its lane and frames beside it for the next sign-in.
    stopGame();
    real.reset();
    start(unreachableUrl());
    gc().startRoutine(gc().handleLeaderboardSend(test_support::packageOf(run), 1, sent));
    ASSERT_TRUE(settle());
    EXPECT_EQ(unsent(1), test_support::packageOf(run));
    EXPECT_EQ(UploadRun::decode(prefs().getString(PrefKeys::unsentRun(1), "")), sent);
}

}  // namespace
}  // namespace game::test
