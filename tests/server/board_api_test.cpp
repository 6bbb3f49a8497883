// The leaderboard service's requests over real HTTP on loopback.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/text/number_text.h"
#include "game/racer/racer_data.h"
#include "game/racer/upload_package.h"
#include "server/sample_upload.h"
#include "server/upload_check.h"
#include "tests/server/board_fixture.h"

namespace board::testing {
namespace {

using nlohmann::json;

class BoardApi : public BoardFixture {};

// A second sign-in from the same device finds the same player but hands out a new token, and the
// loop checks that the older token still works beside it. A device not seen before gets a player
// of its own.
TEST_P(BoardApi, SignInMakesAPlayerOnceAndEverySessionWorks) {
    const Signed first = signIn("device-a");
    ASSERT_FALSE(first.playerId.empty());
    EXPECT_EQ(first.token.size(), 64u);
    EXPECT_FALSE(first.displayName.empty());

    const Signed again = signIn("device-a");
    EXPECT_EQ(again.playerId, first.playerId);
    EXPECT_NE(again.token, first.token);
    EXPECT_NE(signIn("device-b").playerId, first.playerId);

    for (const Signed* s : {&first, &again}) {
        EXPECT_EQ(get("/v1/friends", s->token).status, 200);
    }
    EXPECT_EQ(get("/v1/health", "").body, json({{"ok", true}}));
}

TEST_P(BoardApi, ADeviceKeepsOnlyItsNewestSessions) {
    std::vector<Signed> sessions;
    // Two sign-ins beyond the limit push out exactly the two oldest sessions, so below only
    // indexes 0 and 1 answer 401.
    for (int i = 0; i < LeaderboardStore::MAX_SESSIONS_PER_DEVICE + 2; ++i) {
        sessions.push_back(signIn("device-a"));
        // Used while it is valid: a service that remembers sessions must forget it once ended.
        EXPECT_EQ(get("/v1/friends", sessions.back().token).status, 200);
    }
    // This sign-in comes after the limit was passed, and the last check shows that the limit is
    // counted per device: a session of device-b neither ends those of device-a nor is ended by
    // them.
    const Signed other = signIn("device-b");
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        EXPECT_EQ(get("/v1/friends", sessions[i].token).status, i < 2 ? 401 : 200) << i;
    }
    EXPECT_EQ(get("/v1/friends", other.token).status, 200);
}

TEST_P(BoardApi, RenameShowsOnSignInAndOnThePage) {
    const Signed a = signIn("device-a");
    const Reply r = request("PUT", "/v1/me/display-name", a.token,
                            json{{"display_name", "Ann Lee 跑者"}}.dump());
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["display_name"], "Ann Lee 跑者");
    EXPECT_EQ(signIn("device-a").displayName, "Ann Lee 跑者");
    ASSERT_EQ(upload(a, 1, 10.5f).status, 200);
    EXPECT_EQ(page(a, 1)[0]["display_name"], "Ann Lee 跑者");
}

TEST_P(BoardApi, BadDisplayNamesAreRefusedAndChangeNothing) {
    const Signed a = signIn("device-a");
    // The list covers an empty name, one of 27 characters, five punctuation marks, a space at
    // either end and a tab. A space inside a name is not among them: the rename test above has
    // "Ann Lee 跑者" accepted.
    for (const std::string name : {"", "a234567890123456789012345z6", "a:b", "a*b", "a#b", "a&b",
                                   "a_b", " lead", "trail ", "tab\there"}) {
        const Reply r =
            request("PUT", "/v1/me/display-name", a.token, json{{"display_name", name}}.dump());
        EXPECT_EQ(r.status, 400) << "\"" << name << "\"";
    }
    // A number instead of a string is refused with the same 400 as a bad name.
    EXPECT_EQ(request("PUT", "/v1/me/display-name", a.token, R"({"display_name": 7})").status, 400);
    // Signing in again reads the name back from the service, which shows that none of the refused
    // requests changed it.
    EXPECT_EQ(signIn("device-a").displayName, a.displayName);
}

TEST_P(BoardApi, UploadEncodesTheTimeAndWritesTheEntry) {
    const Signed a = signIn("device-a");
    const Reply r = upload(a, 1, 10.512f, "Ann");
    ASSERT_EQ(r.status, 200) << r.body.dump();
    // A score is the time in ten-thousandths of a second, negated: 10.512 s gives -105120. The
    // sign lets a higher score mean a faster run.
    EXPECT_EQ(r.body["score"], -105120);
    EXPECT_EQ(r.body["improved"], true);

    const json entries = page(a, 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["player_id"], a.playerId);
    EXPECT_EQ(entries[0]["place"], 0);
    EXPECT_EQ(entries[0]["score"], -105120);
    EXPECT_EQ(entries[0]["racer_name"], "Ann");
    EXPECT_EQ(entries[0]["date"].get<std::string>().size(), 10u);  // 2024-05-31
    // A run of event 1 must leave the board of event 0 empty.
    EXPECT_TRUE(page(a, 0).empty());
}

TEST_P(BoardApi, OnlyABetterTimeReplacesTheBestAndItsRacer) {
    const Signed a = signIn("device-a");
    ASSERT_EQ(upload(a, 2, 21.0f, "First").status, 200);
    struct Case {
        float time;
        const char* racer;
        bool improved;
        int best;
        const char* shownRacer;
    };
    // The cases run in order against one stored best, so each depends on those before it. An equal
    // 21.0 does not replace the first run, and 20.9 would beat the original 21.0 but not the 20.5
    // stored just before it.
    for (const Case& c : {Case{22.0f, "Slower", false, -210000, "First"},
                          Case{21.0f, "Equal", false, -210000, "First"},
                          Case{20.5f, "Faster", true, -205000, "Faster"},
                          Case{20.9f, "Slower2", false, -205000, "Faster"}}) {
        const Reply r = upload(a, 2, c.time, c.racer);
        // An upload that is no improvement is still answered with 200; only "improved" and "best"
        // tell the sender what became of it.
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(r.body["improved"], c.improved) << c.racer;
        EXPECT_EQ(r.body["best"], c.best) << c.racer;
        const json entries = page(a, 2);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]["score"], c.best) << c.racer;
        // The entry's racer (and its ghost) always belong to the time shown.
        EXPECT_EQ(entries[0]["racer_name"], c.shownRacer) << c.racer;
    }
}

TEST_P(BoardApi, TotalsComeFromTheStoredTimesNotFromTheSender) {
    const Signed a = signIn("device-a");
    // 10.5 s on the 100m is worth (17 - 10.5)^2 x 24.63 = 1040 points, whatever is claimed.
    ASSERT_EQ(upload(a, 1, 10.5f, "Ann", 100'000'000, 100'000'000).status, 200);
    ASSERT_EQ(page(a, 4).size(), 1u);
    // The exact product is 42.25 x 24.63 = 1040.6, and the fraction is dropped. Board 4 ranks by
    // the user's total and board 5 by a single racer's, which agree while Ann is the only racer.
    EXPECT_EQ(page(a, 4)[0]["score"], 1040);
    EXPECT_EQ(page(a, 5)[0]["score"], 1040);
    EXPECT_EQ(page(a, 5)[0]["racer_name"], "Ann");
    // Another racer's 200m in 30 s adds 153 to the user's total, not to Ann's.
    ASSERT_EQ(upload(a, 2, 30.0f, "Bo").status, 200);
    // The user's total is now 1040 + 153 = 1193, while the first entry of board 5 stays at Ann's
    // 1040.
    EXPECT_EQ(page(a, 4)[0]["score"], 1193);
    EXPECT_EQ(page(a, 5)[0]["score"], 1040);
    const Reply e = get("/v1/leaderboards/1/entries/" + a.playerId, a.token);
    // An event entry carries the user's total too, as a string and not as a number like "score".
    EXPECT_EQ(e.body["user_total_score"], "1193");
}

TEST_P(BoardApi, PagesHoldPlacesInOrder) {
    std::vector<Signed> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back(signIn("device-" + std::to_string(i)));
    }
    // Player i runs 10 + i / 10 s; the slowest uploads first.
    for (int i = 11; i >= 0; --i) {
        // Uploading in reverse order makes sure that the places come from the scores and not from
        // the order of arrival.
        ASSERT_EQ(upload(players[i], 1, 10.0f + 0.1f * static_cast<float>(i)).status, 200);
    }
    const json first = page(players[0], 1, "?start=0&count=10");
    ASSERT_EQ(first.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(first[i]["place"], i);
        EXPECT_EQ(first[i]["player_id"], players[i].playerId);
    }
    // Places count from the top of the whole board, not of the page, so the first entry here has
    // place 10. Twelve players leave two entries for this page.
    const json second = page(players[0], 1, "?start=10&count=10");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]["place"], 10);
    EXPECT_EQ(second[1]["player_id"], players[11].playerId);
    // A start just past the last entry, place 11, is not an error: page() expects a 200, here with
    // an empty list.
    EXPECT_TRUE(page(players[0], 1, "?start=12").empty());
    EXPECT_EQ(page(players[0], 1, "?start=3&count=1")[0]["player_id"], players[3].playerId);
}

TEST_P(BoardApi, EqualScoresAreRankedByWhoReachedThemFirst) {
    const Signed early = signIn("device-early");
    const Signed late = signIn("device-late");
    ASSERT_EQ(upload(early, 0, 7.0f).status, 200);
    // The pause keeps the two uploads apart in time, since the tie is decided by which came first
    // and both might otherwise fall on the same clock reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(upload(late, 0, 7.0f).status, 200);
    const json entries = page(late, 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["player_id"], early.playerId);
    EXPECT_EQ(get("/v1/leaderboards/0/me", late.token).body["place"], 1);
}

TEST_P(BoardApi, FriendsBoardHoldsTheCallerAndTheirFriendsPlacedAmongThemselves) {
    const Signed a = signIn("device-a"), b = signIn("device-b"), c = signIn("device-c");
    ASSERT_EQ(upload(c, 1, 9.9f).status, 200);  // fastest of all, but nobody's friend
    ASSERT_EQ(upload(b, 1, 10.2f).status, 200);
    ASSERT_EQ(upload(a, 1, 10.4f).status, 200);
    ASSERT_EQ(post("/v1/friends", {{"player_id", b.playerId}}, a.token).status, 200);
    // Adding the same friend again succeeds and changes nothing; the friends list below still
    // holds one player.
    ASSERT_EQ(post("/v1/friends", {{"player_id", b.playerId}}, a.token).status, 200);

    // Places are counted anew among the players shown: b gets 0 here although c leads the full
    // board.
    const json mine = page(a, 1, "?friends=1");
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]["player_id"], b.playerId);
    EXPECT_EQ(mine[0]["place"], 0);
    EXPECT_EQ(mine[1]["player_id"], a.playerId);
    EXPECT_EQ(mine[1]["place"], 1);
    // Friendship is one way: b added nobody.
    const json theirs = page(b, 1, "?friends=1");
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0]["player_id"], b.playerId);
    EXPECT_EQ(page(a, 1, "?friends=0").size(), 3u);

    const Reply list = get("/v1/friends", a.token);
    ASSERT_EQ(list.body["friends"].size(), 1u);
    EXPECT_EQ(list.body["friends"][0]["player_id"], b.playerId);
    // An unknown player is a 404, while adding oneself is a 400.
    EXPECT_EQ(post("/v1/friends", {{"player_id", "00000000DEADBEEF"}}, a.token).status, 404);
    EXPECT_EQ(post("/v1/friends", {{"player_id", a.playerId}}, a.token).status, 400);
}

TEST_P(BoardApi, EntryCarriesTheRacerDataOfTheEvent) {
    const Signed a = signIn("device-a"), b = signIn("device-b");
    const std::string package = SampleUpload::package(3, 47.25f, "Bo");
    ASSERT_EQ(uploadPackage(b, package).status, 200);
    // The same player's run in another event with another racer gives the service something to mix
    // up; the entry for event 3 must not mention "Other".
    ASSERT_EQ(upload(b, 1, 11.0f, "Other").status, 200);

    // The entry is b's but the token is a's: a player may fetch another's entry without being
    // their friend.
    const Reply e = get("/v1/leaderboards/3/entries/" + b.playerId, a.token);
    ASSERT_EQ(e.status, 200) << e.body.dump();
    EXPECT_EQ(e.body["player_id"], b.playerId);
    EXPECT_EQ(e.body["display_name"], b.displayName);
    EXPECT_EQ(e.body["score"], -472500);
    EXPECT_EQ(e.body["racer_name"], "Bo");
    EXPECT_EQ(e.body["place"], 0);
    // Field 3 of the package: racer record, "&", paths-for-event record.
    const std::string racerData = package.substr(package.find('#', package.find('#') + 1));
    // The returned data must appear unchanged, as one piece, within the uploaded field; it need
    // not be the whole field.
    EXPECT_NE(racerData.find(e.body["racer_data"].get<std::string>()), std::string::npos);
    EXPECT_EQ(e.body["racer_data"].get<std::string>().find("Other"), std::string::npos);

    // All three are 404: a player with no run in that event, a player with no runs at all, and an
    // id that belongs to nobody.
    EXPECT_EQ(get("/v1/leaderboards/0/entries/" + b.playerId, a.token).status, 404);
    EXPECT_EQ(get("/v1/leaderboards/3/entries/" + a.playerId, a.token).status, 404);
    EXPECT_EQ(get("/v1/leaderboards/3/entries/no-such-player", a.token).status, 404);
}

/// A believable 100m in `time` seconds whose legs first go down at tick `firstPress` (-1:
/// never), then in turn every ten ticks.
std::string runFirstPressedAt(int firstPress, float time, const std::string& racerName) {
    // A run has 100 ticks a second and one more for the start, so 10.5 s gives 1051.
    const int ticks = static_cast<int>(time * 100.0f) + 1;
    std::string run = SampleUpload::evenRun(ticks, UploadCheck::DISTANCE[1] / time);
    // The inner rfind finds the last colon and the outer one the colon before it. For "x:y:R:L"
    // those are at 5 and 3, which leaves "x:y".
    run = run.substr(0, run.rfind(':', run.rfind(':') - 1));  // without the two input lists
    std::string right, left;
    for (int i = 0; i < ticks; ++i) {
        // With firstPress 17 the right leg is down for ticks 17 to 26, the left for 27 to 36, and
        // so on. Before the first press, and throughout when it is -1, both lists get "0,". Each
        // list gets one value per tick, so they stay equally long.
        const bool pressing = firstPress >= 0 && i >= firstPress;
        const bool rightTurn = ((i - firstPress) / 10) % 2 == 0;
        right += pressing && rightTurn ? "1," : "0,";
        left += pressing && !rightTurn ? "1," : "0,";
    }
    game::UploadPackage p;
    p.raceEvent = 1;
    p.personalBest = time;
    p.racerName = racerName;
    p.racerData = game::RacerData{SampleUpload::racerRecord(racerName, 1, time),
                                  run + ":" + right + ":" + left}
                      .encode();
    return p.encode().value();
}

TEST_P(BoardApi, AnEntrysReactionTimeIsTakenFromItsUploadedRun) {
    // Tick 17 is 0.17 s. A run without a press shows null, which must stay distinct from the 0.0
    // of a leg already down at tick 0.
    const struct {
        int firstPress;
        std::optional<double> shown;
    } cases[] = {{17, 0.17}, {-1, std::nullopt}, {0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstPress);
        // Each case needs an empty store: all of them run 10.5 s, and an equal time would not
        // replace the entry of the case before.
        startService(ServiceLimits{});
        const Signed a = signIn("device-a");
        const Reply r = uploadPackage(a, runFirstPressedAt(c.firstPress, 10.5f, "Ann"));
        ASSERT_EQ(r.status, 200) << r.body.dump();
        const json entries = page(a, 1);
        ASSERT_EQ(entries.size(), 1u);
        const Reply own = get("/v1/leaderboards/1/me", a.token);
        const Reply one = get("/v1/leaderboards/1/entries/" + a.playerId, a.token);
        // The page, the caller's own entry and the entry fetched by player id must agree on the
        // reaction.
        for (const json& entry : {entries[0], own.body, one.body}) {
            if (c.shown)
                EXPECT_NEAR(entry["reaction_time"].get<double>(), *c.shown, 1e-6) << entry.dump();
            else
                EXPECT_TRUE(entry["reaction_time"].is_null()) << entry.dump();
        }
    }
    // A slower run later leaves the entry, and its reaction, as they were.
    const Signed a = signIn("device-a");
    // The last case's service is still running and holds 10.5 s for this device. 10.0 s beats it
    // and brings the reaction of tick 25; 11.0 s does not, so 0.25 remains.
    ASSERT_EQ(uploadPackage(a, runFirstPressedAt(25, 10.0f, "Ann")).status, 200);
    ASSERT_EQ(uploadPackage(a, runFirstPressedAt(40, 11.0f, "Ann")).status, 200);
    EXPECT_NEAR(page(a, 1)[0]["reaction_time"].get<double>(), 0.25, 1e-6);
}

TEST_P(BoardApi, OwnEntryGivesThePlace) {
    std::vector<Signed> players;
    for (int i = 0; i < 5; ++i) {
        players.push_back(signIn("device-" + std::to_string(i)));
        // Each player is 0.2 s slower than the one before, so player i ends up at place i.
        ASSERT_EQ(upload(players.back(), 0, 7.0f + 0.2f * static_cast<float>(i)).status, 200);
    }
    for (int i = 0; i < 5; ++i) {
        const Reply me = get("/v1/leaderboards/0/me", players[i].token);
        ASSERT_EQ(me.status, 200);
        EXPECT_EQ(me.body["place"], i);
        EXPECT_EQ(me.body["player_id"], players[i].playerId);
    }
    // Having a time in event 0 does not help on board 1: without a run there, the caller has no
    // entry of their own.
    EXPECT_EQ(get("/v1/leaderboards/1/me", players[0].token).status, 404);
}

TEST_P(BoardApi, UnlinkingADeviceEndsItsSessionsAndFreesIt) {
    const Signed a = signIn("device-a");
    const Signed other = signIn("device-other");
    const Signed aElsewhere = signIn("device-a2");
    // A device linked to another player is a 403, an unknown one a 404. Neither request may end a
    // session, as a.token is needed for the next one.
    ASSERT_EQ(request("DELETE", "/v1/me/devices/device-other", a.token).status, 403);
    ASSERT_EQ(request("DELETE", "/v1/me/devices/never-seen", a.token).status, 404);

    ASSERT_EQ(request("DELETE", "/v1/me/devices/device-a", a.token).status, 200);
    EXPECT_EQ(get("/v1/friends", a.token).status, 401);
    EXPECT_EQ(get("/v1/friends", other.token).status, 200);
    EXPECT_EQ(get("/v1/friends", aElsewhere.token).status, 200);
    // Once freed, the device signs in as a new player instead of returning to the old one. The
    // other two devices keep their sessions, and device-a2 its player.
    EXPECT_NE(signIn("device-a").playerId, a.playerId);
    EXPECT_EQ(signIn("device-a2").playerId, aElsewhere.playerId);
}

TEST_P(BoardApi, StoreKeepsEverythingAcrossARestart) {
    const Signed a = signIn("device-a");
    ASSERT_EQ(upload(a, 1, 10.5f).status, 200);
    restartService();
    // The token was issued before the restart, so this checks that sessions are kept as well as
    // entries. The sign-in after it checks the link from device to player.
    EXPECT_EQ(page(a, 1).size(), 1u);
    EXPECT_EQ(signIn("device-a").playerId, a.playerId);
}

// Runs each test above once per store, with the backend's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, BoardApi, allBackends(), backendName);

}  // namespace
}  // namespace board::testing
