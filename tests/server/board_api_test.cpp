// The leaderboard service's requests over real HTTP on loopback.
#include <chrono>
#include <thread>

#include "server/sample_upload.h"
#include "tests/server/board_fixture.h"

namespace board::testing {
namespace {

using nlohmann::json;

class BoardApi : public BoardFixture {};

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
    for (int i = 0; i < LeaderboardStore::MAX_SESSIONS_PER_DEVICE + 2; ++i) {
        sessions.push_back(signIn("device-a"));
        // Used while it is valid: a service that remembers sessions must forget it once ended.
        EXPECT_EQ(get("/v1/friends", sessions.back().token).status, 200);
    }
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
    for (const std::string name : {"", "a234567890123456789012345z6", "a:b", "a*b", "a#b", "a&b",
                                   "a_b", " lead", "trail ", "tab\there"}) {
        const Reply r =
            request("PUT", "/v1/me/display-name", a.token, json{{"display_name", name}}.dump());
        EXPECT_EQ(r.status, 400) << "\"" << name << "\"";
    }
    EXPECT_EQ(request("PUT", "/v1/me/display-name", a.token, R"({"display_name": 7})").status, 400);
    EXPECT_EQ(signIn("device-a").displayName, a.displayName);
}

TEST_P(BoardApi, UploadEncodesTheTimeAndWritesTheEntry) {
    const Signed a = signIn("device-a");
    const Reply r = upload(a, 1, 10.512f, "Ann");
    ASSERT_EQ(r.status, 200) << r.body.dump();
    EXPECT_EQ(r.body["score"], -105120);
    EXPECT_EQ(r.body["improved"], true);

    const json entries = page(a, 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["player_id"], a.playerId);
    EXPECT_EQ(entries[0]["place"], 0);
    EXPECT_EQ(entries[0]["score"], -105120);
    EXPECT_EQ(entries[0]["racer_name"], "Ann");
    EXPECT_EQ(entries[0]["date"].get<std::string>().size(), 10u);  // 2024-05-31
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
    for (const Case& c : {Case{22.0f, "Slower", false, -210000, "First"},
                          Case{21.0f, "Equal", false, -210000, "First"},
                          Case{20.5f, "Faster", true, -205000, "Faster"},
                          Case{20.9f, "Slower2", false, -205000, "Faster"}}) {
        const Reply r = upload(a, 2, c.time, c.racer);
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

TEST_P(BoardApi, TotalsGoOnTheScoreBoardsOnlyWhenSent) {
    const Signed a = signIn("device-a");
    ASSERT_EQ(upload(a, 1, 10.5f, "Ann", -1, -1).status, 200);
    EXPECT_TRUE(page(a, 4).empty());
    EXPECT_TRUE(page(a, 5).empty());
    ASSERT_EQ(upload(a, 1, 10.6f, "Ann", 1234, 900).status, 200);
    ASSERT_EQ(page(a, 4).size(), 1u);
    EXPECT_EQ(page(a, 4)[0]["score"], 1234);
    EXPECT_EQ(page(a, 5)[0]["score"], 900);
    EXPECT_EQ(page(a, 5)[0]["racer_name"], "Ann");
    const Reply e = get("/v1/leaderboards/1/entries/" + a.playerId, a.token);
    EXPECT_EQ(e.body["user_total_score"], "1234");
}

TEST_P(BoardApi, PagesHoldPlacesInOrder) {
    std::vector<Signed> players;
    for (int i = 0; i < 12; ++i) {
        players.push_back(signIn("device-" + std::to_string(i)));
    }
    // Player i runs 10 + i / 10 s; the slowest uploads first.
    for (int i = 11; i >= 0; --i) {
        ASSERT_EQ(upload(players[i], 1, 10.0f + 0.1f * static_cast<float>(i)).status, 200);
    }
    const json first = page(players[0], 1, "?start=0&count=10");
    ASSERT_EQ(first.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(first[i]["place"], i);
        EXPECT_EQ(first[i]["player_id"], players[i].playerId);
    }
    const json second = page(players[0], 1, "?start=10&count=10");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]["place"], 10);
    EXPECT_EQ(second[1]["player_id"], players[11].playerId);
    EXPECT_TRUE(page(players[0], 1, "?start=12").empty());
    EXPECT_EQ(page(players[0], 1, "?start=3&count=1")[0]["player_id"], players[3].playerId);
}

TEST_P(BoardApi, EqualScoresAreRankedByWhoReachedThemFirst) {
    const Signed early = signIn("device-early");
    const Signed late = signIn("device-late");
    ASSERT_EQ(upload(early, 0, 7.0f).status, 200);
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
    ASSERT_EQ(post("/v1/friends", {{"player_id", b.playerId}}, a.token).status, 200);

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
    EXPECT_EQ(post("/v1/friends", {{"player_id", "00000000DEADBEEF"}}, a.token).status, 404);
    EXPECT_EQ(post("/v1/friends", {{"player_id", a.playerId}}, a.token).status, 400);
}

TEST_P(BoardApi, EntryCarriesTheRacerDataOfTheEvent) {
    const Signed a = signIn("device-a"), b = signIn("device-b");
    const std::string package = SampleUpload::package(3, 47.25f, "Bo");
    ASSERT_EQ(uploadPackage(b, package).status, 200);
    ASSERT_EQ(upload(b, 1, 11.0f, "Other").status, 200);

    const Reply e = get("/v1/leaderboards/3/entries/" + b.playerId, a.token);
    ASSERT_EQ(e.status, 200) << e.body.dump();
    EXPECT_EQ(e.body["player_id"], b.playerId);
    EXPECT_EQ(e.body["display_name"], b.displayName);
    EXPECT_EQ(e.body["score"], -472500);
    EXPECT_EQ(e.body["racer_name"], "Bo");
    EXPECT_EQ(e.body["place"], 0);
    // Field 3 of the package: racer record, "&", paths-for-event record.
    const std::string racerData = package.substr(package.find('#', package.find('#') + 1));
    EXPECT_NE(racerData.find(e.body["racer_data"].get<std::string>()), std::string::npos);
    EXPECT_EQ(e.body["racer_data"].get<std::string>().find("Other"), std::string::npos);

    EXPECT_EQ(get("/v1/leaderboards/0/entries/" + b.playerId, a.token).status, 404);
    EXPECT_EQ(get("/v1/leaderboards/3/entries/" + a.playerId, a.token).status, 404);
    EXPECT_EQ(get("/v1/leaderboards/3/entries/no-such-player", a.token).status, 404);
}

TEST_P(BoardApi, OwnEntryGivesThePlace) {
    std::vector<Signed> players;
    for (int i = 0; i < 5; ++i) {
        players.push_back(signIn("device-" + std::to_string(i)));
        ASSERT_EQ(upload(players.back(), 0, 7.0f + 0.2f * static_cast<float>(i)).status, 200);
    }
    for (int i = 0; i < 5; ++i) {
        const Reply me = get("/v1/leaderboards/0/me", players[i].token);
        ASSERT_EQ(me.status, 200);
        EXPECT_EQ(me.body["place"], i);
        EXPECT_EQ(me.body["player_id"], players[i].playerId);
    }
    EXPECT_EQ(get("/v1/leaderboards/1/me", players[0].token).status, 404);
}

TEST_P(BoardApi, UnlinkingADeviceEndsItsSessionsAndFreesIt) {
    const Signed a = signIn("device-a");
    const Signed other = signIn("device-other");
    const Signed aElsewhere = signIn("device-a2");
    ASSERT_EQ(request("DELETE", "/v1/me/devices/device-other", a.token).status, 403);
    ASSERT_EQ(request("DELETE", "/v1/me/devices/never-seen", a.token).status, 404);

    ASSERT_EQ(request("DELETE", "/v1/me/devices/device-a", a.token).status, 200);
    EXPECT_EQ(get("/v1/friends", a.token).status, 401);
    EXPECT_EQ(get("/v1/friends", other.token).status, 200);
    EXPECT_EQ(get("/v1/friends", aElsewhere.token).status, 200);
    EXPECT_NE(signIn("device-a").playerId, a.playerId);
    EXPECT_EQ(signIn("device-a2").playerId, aElsewhere.playerId);
}

TEST_P(BoardApi, StoreKeepsEverythingAcrossARestart) {
    const Signed a = signIn("device-a");
    ASSERT_EQ(upload(a, 1, 10.5f).status, 200);
    restartService();
    EXPECT_EQ(page(a, 1).size(), 1u);
    EXPECT_EQ(signIn("device-a").playerId, a.playerId);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardApi, allBackends(), backendName);

}  // namespace
}  // namespace board::testing
