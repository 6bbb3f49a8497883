// What the leaderboard service refuses, over real HTTP on loopback: every refusal is JSON with
// its status, and a refused write leaves the store as it was.
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include "engine/text/split.h"
#include "server/sample_upload.h"
#include "tests/server/board_fixture.h"

namespace board::testing {
namespace {

using nlohmann::json;

// Sends the service requests it must turn down, and checks both the status code and that the store
// took nothing in. Each test signs in devices through the fixture and sends its requests over
// HTTP; the tests of refused writes then ask the store itself through expectNothingStored.
// Packages are put together from Parts, whose defaults form a valid run, so that a case differs
// from an accepted upload just where it means to. As expectNothingStored looks for an empty slate,
// an upload that succeeds has to come after it or belong to another player.
class BoardSecurity : public BoardFixture {
  protected:
    /// Nothing of player `who` on any board and no racer data.
    void expectNothingStored(const Signed& who) {
        for (int board = 0; board <= 5; ++board) {
            EXPECT_FALSE(store_->score(board, who.playerId)) << "board " << board;
        }
        EXPECT_FALSE(store_->playerData(who.playerId, "RacerData_100m"));
        EXPECT_FALSE(store_->playerData(who.playerId, "RacerName_100m"));
    }
};

TEST_P(BoardSecurity, RequestsWithoutAValidSessionAre401) {
    const Signed a = signIn("device-a");
    const std::string forged(64, 'a');
    struct Route {
        const char* method;
        std::string path;
        std::string body;
    };
    // The paths and bodies name a player and a device that exist, so that a 401 cannot be put down
    // to an unknown one.
    const std::vector<Route> routes = {
        {"GET", "/v1/leaderboards/1", ""},
        {"GET", "/v1/leaderboards/1/me", ""},
        {"GET", "/v1/leaderboards/1/entries/" + a.playerId, ""},
        {"GET", "/v1/friends", ""},
        {"POST", "/v1/friends", json{{"player_id", a.playerId}}.dump()},
        {"PUT", "/v1/me/display-name", R"({"display_name": "Mallory"})"},
        {"POST", "/v1/scores", json{{"package", SampleUpload::package(1, 10.f, "M")}}.dump()},
        {"DELETE", "/v1/me/devices/device-a", ""},
    };
    for (const Route& route : routes) {
        // Eight routes with three tokens each make 24 requests: an empty token, a long one that no
        // sign-in handed out, and one of 5 characters. The length of a token must make no
        // difference to the answer.
        for (const std::string& token : {std::string(), forged, std::string("short")}) {
            const Reply r = request(route.method, route.path, token, route.body);
            EXPECT_EQ(r.status, 401)
                << route.method << " " << route.path << " with \"" << token << "\"";
        }
    }
    // Another scheme than Bearer is no token either.
    httplib::Headers basic{{"Authorization", "Basic " + a.token}};
    EXPECT_EQ(client_->Get("/v1/friends", basic)->status, 401);
    expectNothingStored(a);
    // Signing in again returns the player's current name, which shows that the refused rename to
    // Mallory was not carried out.
    EXPECT_EQ(signIn("device-a").displayName, a.displayName);
}

TEST_P(BoardSecurity, APlayerWritesOnlyTheirOwnDataAndScores) {
    const Signed a = signIn("device-a"), b = signIn("device-b");
    const std::string package = SampleUpload::package(1, 10.f, "Ann");
    // The body names b while the token is a's. The service has to compare the two and answer 403,
    // rather than store the run for either of them.
    EXPECT_EQ(request("POST", "/v1/scores", a.token,
                      json{{"package", package}, {"player_id", b.playerId}}.dump())
                  .status,
              403);
    EXPECT_EQ(request("PUT", "/v1/me/display-name", a.token,
                      json{{"display_name", "Bob Two"}, {"player_id", b.playerId}}.dump())
                  .status,
              403);
    EXPECT_EQ(request("DELETE", "/v1/me/devices/device-b", a.token).status, 403);
    expectNothingStored(a);
    expectNothingStored(b);
    EXPECT_EQ(signIn("device-b").displayName, b.displayName);
    // Removing a device ends its session, so b's token still working shows that the refused DELETE
    // had no effect.
    EXPECT_EQ(get("/v1/friends", b.token).status, 200);
    // Naming oneself is fine.
    EXPECT_EQ(request("POST", "/v1/scores", a.token,
                      json{{"package", package}, {"player_id", a.playerId}}.dump())
                  .status,
              200);
}

/// A package of event 1 (100m) built from its parts, so that one part at a time can be broken.
struct Parts {
    std::string event = "1";
    std::string time = "10.5";
    std::string name = "Ann";
    std::string record = SampleUpload::racerRecord("Ann", 1, 10.5f);
    // A path has 100 ticks a second: 1050 ticks last 10.5 s, and at 200 / 10.5 = 19.05 units a
    // second they cover the 200 units of the 100m. Changing time without paths breaks this match.
    std::string paths = SampleUpload::evenRun(1050, 200.f / 10.5f);
    std::string userTotal = "-1";
    std::string racerScore = "-1";

    // Six fields split by #: event, time, racer name, racer data, user total, racer score. The
    // fourth is itself two parts, record and paths, joined by & and each split by colons.
    std::string package() const {
        return event + "#" + time + "#" + name + "#" + record + "&" + paths + "#" + userTotal +
               "#" + racerScore;
    }
};

/// The record with field i replaced by text (or removed when text is null, or one added when
/// i is 64).
std::string withField(const std::string& record, std::size_t i, const char* text) {
    auto fields = engine::split(record, ':');
    // A good record has 64 fields, 0 to 63, so index 64 equals the size and appends. This case has
    // to come first, since there is no field 64 to erase or replace; text must not be null here.
    if (i == fields.size()) {
        fields.push_back(text);
    } else if (text == nullptr) {
        fields.erase(fields.begin() + static_cast<long>(i));
    } else {
        fields[i] = text;
    }
    return engine::join(fields, ":");
}

/// The paths record with piece i replaced.
std::string withPiece(const std::string& paths, std::size_t i, const std::string& text) {
    // A good path has eight pieces, and i must be 0 to 7. The cases below use 0 for the length, 1
    // for the lean-lock tick, 2 for the speeds, 4 for the heights and 6 for the inputs.
    auto pieces = engine::split(paths, ':');
    pieces[i] = text;
    return engine::join(pieces, ":");
}

TEST_P(BoardSecurity, MalformedPackagesAre400AndStoreNothing) {
    const Signed a = signIn("device-a");
    const Parts good;
    // The unchanged package has to be accepted first; otherwise a 400 below could have a cause
    // other than the part that was broken. Another device uploads it, so that a's boards stay
    // empty for the last check.
    ASSERT_EQ(uploadPackage(signIn("device-check"), good.package()).status, 200);
    const std::string speeds = engine::split(good.paths, ':')[2];

    struct Case {
        const char* what;
        std::string package;
    };
    auto with = [&](auto change) {
        Parts p;
        change(p);
        return p.package();
    };
    const std::vector<Case> cases = {
        {"not a package", "hello"},
        {"five fields", "1#10.5#Ann#x#-1"},
        {"event not a number", with([](Parts& p) { p.event = "x"; })},
        {"event 7", with([](Parts& p) { p.event = "7"; })},
        {"event -1", with([](Parts& p) { p.event = "-1"; })},
        {"time not a number", with([](Parts& p) { p.time = "fast"; })},
        {"no time (-1)", with([](Parts& p) { p.time = "-1"; })},
        {"time NaN", with([](Parts& p) { p.time = "NaN"; })},
        {"total not a number", with([](Parts& p) { p.userTotal = "lots"; })},
        {"total negative", with([](Parts& p) { p.racerScore = "-5"; })},
        {"racer name with *", with([](Parts& p) { p.name = "A*n"; })},
        {"racer name not the record's", with([](Parts& p) { p.name = "Bob"; })},
        {"no & in the racer data", good.event + "#10.5#Ann#" + good.record + good.paths + "#-1#-1"},
        {"record of 63 fields",
         with([](Parts& p) { p.record = withField(p.record, 63, nullptr); })},
        {"record of 65 fields", with([](Parts& p) { p.record = withField(p.record, 64, "1"); })},
        {"record POWER not a number",
         with([](Parts& p) { p.record = withField(p.record, 8, "strong"); })},
        {"record colour list short",
         with([](Parts& p) { p.record = withField(p.record, 31, "1,0.5"); })},
        {"paths of 7 pieces",
         with([](Parts& p) { p.paths = p.paths.substr(0, p.paths.rfind(':')); })},
        {"paths of 9 pieces", with([](Parts& p) { p.paths += ":"; })},
        {"path length not a number", with([](Parts& p) { p.paths = withPiece(p.paths, 0, "x"); })},
        {"path length negative", with([](Parts& p) { p.paths = withPiece(p.paths, 0, "-3"); })},
        {"path length above 9000", with([](Parts& p) { p.paths = withPiece(p.paths, 0, "9001"); })},
        {"lean-lock tick not a number",
         with([](Parts& p) { p.paths = withPiece(p.paths, 1, "soon"); })},
        {"speed list one short", with([&](Parts& p) {
             // Cuts off everything up to the first comma: one speed is gone while piece 0 still
             // gives the old length.
             p.paths = withPiece(p.paths, 2, speeds.substr(speeds.find(',') + 1));
         })},
        {"speed list one long",
         with([&](Parts& p) { p.paths = withPiece(p.paths, 2, "1," + speeds); })},
        {"speed list without its last comma", with([&](Parts& p) {
             p.paths = withPiece(p.paths, 2, speeds.substr(0, speeds.size() - 1));
         })},
        {"a speed not a number", with([&](Parts& p) {
             p.paths = withPiece(p.paths, 2, "x" + speeds.substr(speeds.find(',')));
         })},
        {"a height of two points", with([](Parts& p) {
             const std::string heights = engine::split(p.paths, ':')[4];
             p.paths = withPiece(p.paths, 4, "1.2.3" + heights.substr(heights.find(',')));
         })},
        {"a height beyond a float", with([](Parts& p) {
             const std::string heights = engine::split(p.paths, ':')[4];
             // 9.9E+38 is well written but larger than the greatest float, about 3.4E+38, so a
             // check of the characters alone would let it pass.
             p.paths = withPiece(p.paths, 4, "9.9E+38" + heights.substr(heights.find(',')));
         })},
        {"an input neither 0 nor 1", with([](Parts& p) {
             const std::string inputs = engine::split(p.paths, ':')[6];
             p.paths = withPiece(p.paths, 6, "2" + inputs.substr(1));
         })},
    };
    for (const Case& c : cases) {
        const Reply r = uploadPackage(a, c.package);
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body.dump();
    }
    for (const char* body : {"not json", "[1, 2]", R"({"package": 12})", R"({"pack": "x"})"}) {
        EXPECT_EQ(request("POST", "/v1/scores", a.token, body).status, 400) << body;
    }
    expectNothingStored(a);
}

TEST_P(BoardSecurity, ImplausibleRunsAre422AndStoreNothing) {
    const Signed a = signIn("device-a");
    // Builds a package that reads correctly but whose time and path need not agree; ticks are
    // hundredths of a second, so 600 belong to 6 s. That it can be read is what separates these
    // 422s from the 400s above.
    auto run = [](const std::string& time, int ticks, float speed) {
        Parts p;
        p.time = time;
        p.paths = SampleUpload::evenRun(ticks, speed);
        return p.package();
    };
    struct Case {
        const char* what;
        std::string package;
    };
    // 1050 ticks at 100 / 10.5 units a second come to 100 units, and 525 ticks at full speed also
    // to 100, half of the 200 needed. The 90 s run has 9000 ticks, the longest path that is not
    // malformed, so it gets 422 and not 400.
    const std::vector<Case> cases = {
        // 200 units in 6 s at an even 34 units/s: within the speed limit, below the floor.
        {"faster than the 100m floor", run("6", 600, 200.f / 6.f)},
        {"a 90 s race is never saved", run("90", 9000, 200.f / 90.f)},
        {"speeds cover half the distance", run("10.5", 1050, 100.f / 10.5f)},
        {"run recorded for half the time", run("10.5", 525, 200.f / 10.5f)},
        {"no run at all", run("10.5", 0, 0.f)},
        {"a speed no runner reaches", run("10.5", 1050, 45.f)},
        {"a negative speed",
         [] {
             Parts p;
             // The first speed gives way to -1 and the count stays at 1050, so the list is well
             // formed and its value is what gets refused.
             p.paths = withPiece(p.paths, 2,
                                 "-1," + engine::split(p.paths, ':')[2].substr(
                                             engine::split(p.paths, ':')[2].find(',') + 1));
             return p.package();
         }()},
        {"a total score beyond reach",
         [] {
             Parts p;
             p.userTotal = "2000000000";
             return p.package();
         }()},
    };
    for (const Case& c : cases) {
        const Reply r = uploadPackage(a, c.package);
        EXPECT_EQ(r.status, 422) << c.what << ": " << r.body.dump();
    }
    // Each event has its own floor: a fast 100m time is a slow 200m one.
    EXPECT_EQ(upload(a, 2, 6.5f).status, 422);
    expectNothingStored(a);
    EXPECT_EQ(upload(a, 1, 10.5f).status, 200);
}

TEST_P(BoardSecurity, BodiesAboveTheLimitAre413) {
    ServiceLimits limits;
    limits.connections.maxBody = 64 * 1024;
    startService(limits);
    const Signed a = signIn("device-a");
    // 102,400 characters against a limit of 65,536 bytes. The limit must hold on the login route
    // too, where no token has been given yet.
    const std::string big = json{{"package", std::string(100 * 1024, 'x')}}.dump();
    EXPECT_EQ(request("POST", "/v1/scores", a.token, big).status, 413);
    EXPECT_EQ(request("POST", "/v1/login", "", json{{"device_id", big}}.dump()).status, 413);
    expectNothingStored(a);
    // A 60 s run (about 200 KB) fits the default limit.
    startService({});
    const Signed b = signIn("device-b");
    EXPECT_EQ(upload(b, 3, 60.f).status, 200);
}

TEST_P(BoardSecurity, EachTokenHasItsOwnRateLimit) {
    ServiceLimits limits;
    limits.ratePerSecond = 0.001;  // no refill within the test
    limits.rateBurst = 3;
    startService(limits);
    const Signed a = signIn("device-a"), b = signIn("device-b");
    // Three requests use up the burst of 3. At 0.001 a second a new one takes 1000 s, so the
    // fourth is refused, and so is an upload: the allowance belongs to the token, not to a route.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(get("/v1/friends", a.token).status, 200);
    }
    EXPECT_EQ(get("/v1/friends", a.token).status, 429);
    EXPECT_EQ(upload(a, 1, 10.5f).status, 429);
    EXPECT_EQ(get("/v1/friends", b.token).status, 200);
    // Sign-ins are limited per device: device-a has signed in once, two more fill its burst.
    signIn("device-a");
    signIn("device-a");
    // The fourth sign-in of device-a against a burst of 3. Device-c has an allowance of its own
    // and gets in, though both requests come without a token.
    EXPECT_EQ(request("POST", "/v1/login", "", R"({"device_id": "device-a"})").status, 429);
    EXPECT_EQ(request("POST", "/v1/login", "", R"({"device_id": "device-c"})").status, 200);
}

TEST_P(BoardSecurity, TokensAndDeviceIdsNeverReachTheLog) {
    std::ostringstream log;
    auto logger = std::make_shared<spdlog::logger>(
        "board-test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
    logger->set_level(spdlog::level::debug);
    startService({}, logger);
    const Signed a = signIn("secret-device-a");
    ASSERT_EQ(upload(a, 1, 10.5f).status, 200);
    page(a, 1);
    request("DELETE", "/v1/me/devices/secret-device-a", a.token);
    get("/v1/friends", a.token);  // now 401
    // GoogleTest calls TearDown again when the test ends, so it has to cope with a service that is
    // already gone.
    TearDown();                   // the service logs into `log` until it stops
    logger->flush();
    const std::string text = log.str();
    // Without this check an empty log would pass the two below.
    EXPECT_NE(text.find("/v1/scores"), std::string::npos) << "requests are logged at all";
    EXPECT_EQ(text.find(a.token), std::string::npos);
    EXPECT_EQ(text.find("secret-device"), std::string::npos);
}

TEST_P(BoardSecurity, StoredTextIsNeverSql) {
    // SQL comments stand in for the blanks between the words, because a device id with a blank is
    // refused with 400 and would not be stored at all.
    const std::string hostile = "x');DROP/**/TABLE/**/players;--";
    const Signed a = signIn(hostile);
    ASSERT_FALSE(a.playerId.empty());
    const Reply r = request("PUT", "/v1/me/display-name", a.token,
                            json{{"display_name", "Bo'); DROP TABLE x;--"}}.dump());
    ASSERT_EQ(r.status, 200);
    ASSERT_EQ(upload(a, 1, 10.5f, "Robert").status, 200);
    // The same id finding the same player shows that it was stored and compared as plain text, and
    // that the players are still there.
    EXPECT_EQ(signIn(hostile).playerId, a.playerId);
    EXPECT_EQ(page(a, 1)[0]["display_name"], "Bo'); DROP TABLE x;--");
}

TEST_P(BoardSecurity, BadRequestsOfPagesAndBoards) {
    const Signed a = signIn("device-a");
    for (const char* query : {"?count=0", "?count=101", "?count=-1", "?count=ten", "?start=-1",
                              "?start=1.5", "?friends=2", "?friends=yes"}) {
        EXPECT_EQ(get(std::string("/v1/leaderboards/1") + query, a.token).status, 400) << query;
    }
    // The last number is beyond 64 bits, so it must be answered as an unknown board and not wrap
    // round to a real one.
    for (const char* board : {"-1", "64", "99999999999999999999"}) {
        EXPECT_EQ(get(std::string("/v1/leaderboards/") + board, a.token).status, 404) << board;
    }
    EXPECT_EQ(get("/v1/nothing-here", a.token).status, 404);
    for (const char* body : {"", "{", R"({"device_id": 5})", R"({"device_id": ""})",
                             R"({"device_id": "has blank"})"}) {
        EXPECT_EQ(request("POST", "/v1/login", "", body).status, 400) << body;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardSecurity, allBackends(), backendName);

}  // namespace
}  // namespace board::testing
