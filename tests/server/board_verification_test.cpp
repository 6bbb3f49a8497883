// Uploads raced again by the service: a real run of the game goes on the board, forged ones
// are refused with the reason, and the points boards count only verified times.
#include <array>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/race/race_simulation_version.h"
#include "game/race/score_calculator.h"
#include "server/run_verification.h"
#include "tests/server/board_fixture.h"
#include "tests/support/recorded_run.h"

namespace board::testing {
namespace {

using nlohmann::json;

class BoardVerification : public BoardFixture {
  protected:
    void SetUp() override { startService({}, nullptr, &verification_); }

    /// The game's upload body of a claim.
    static json body(const game::RunClaim& c, int userTotal = -1, int racerScore = -1) {
        return {{"package", game::test_support::packageOf(c, userTotal, racerScore)},
                {"sim_version", game::RACE_SIMULATION_VERSION},
                {"lane", c.lane},
                {"frames", c.frames.encode()}};
    }
    Reply send(const Signed& who, const json& b) { return post("/v1/scores", b, who.token); }

    /// One real 100m of the game, recorded once for every test.
    static const game::RunClaim& real() {
        static const game::RunClaim run = game::test_support::recordedRun(1, 60.0f, 3);
        return run;
    }

    RunVerification verification_{1, 8};
};

TEST_P(BoardVerification, ARealRunGoesOnTheBoardWithPointsFromItsTime) {
    const Signed a = signIn("device-a");
    // The package claims a total far above what the time is worth.
    const Reply r = send(a, body(real(), 100'000'000, 100'000'000));
    ASSERT_EQ(r.status, 200) << r.error();
    const json board = page(a, 1);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["score"], -std::llround(static_cast<double>(real().time) * 10000.0));

    const int worth = game::ScoreCalculator::calculateScore({-1.0f, real().time, -1.0f, -1.0f});
    ASSERT_GT(worth, 0);
    for (int points : {4, 5}) {
        const json p = page(a, points);
        ASSERT_EQ(p.size(), 1u) << points;
        EXPECT_EQ(p[0]["score"], worth) << points;
    }
}

TEST_P(BoardVerification, ForgedRunsAreRefusedWithTheReason) {
    const Signed a = signIn("device-a");
    game::RunClaim squeezed = real();
    game::test_support::squeezeTo(squeezed, 7.0f, false);
    game::RunClaim fast = real();
    game::test_support::squeezeTo(fast, 7.0f, true);
    json otherVersion = body(real());
    otherVersion["sim_version"] = game::RACE_SIMULATION_VERSION + 1;
    json noFrames = body(real());
    noFrames.erase("frames");
    json badLane = body(real());
    badLane["lane"] = 9;
    json seventh = body(real());
    // A "#" inside the racer name: every later field moves one on.
    const std::string package = seventh["package"];
    const std::size_t name = package.find('#', package.find('#') + 1) + 1;
    seventh["package"] = package.substr(0, name) + "An#" + package.substr(name);
    const struct {
        const char* what;
        json body;
        int status;
        std::string reason;
    } cases[] = {
        {"time and positions squeezed to 7.0 s", body(squeezed), 422, "recorded speeds cover"},
        {"speeds squeezed too", body(fast), 422, "does not hold"},
        {"another simulation version", otherVersion, 422,
         "version 2, this service races version 1"},
        {"a package of an older game, alone", json{{"package", body(real())["package"]}}, 422,
         "names no race simulation version"},
        {"no frames", noFrames, 422, "\"frames\""},
        {"lane 9", badLane, 400, "lane"},
        {"a seventh field", seventh, 400, "7 fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = send(a, c.body);
        EXPECT_EQ(r.status, c.status) << r.error();
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
    }
    for (int b : {1, 4, 5}) {
        EXPECT_TRUE(page(a, b).empty()) << "nothing of a refused run is stored, board " << b;
    }
}

TEST_P(BoardVerification, PointsCountEachEventsBestAndOnlyTheRacersOwn) {
    const Signed a = signIn("device-a");
    const game::RunClaim first = real();
    game::RunClaim second = game::test_support::recordedRun(0, 60.0f, 4);
    auto record = game::RacerRecord::decode(second.data.record).value();
    record.racerName = "Other";
    second.data.record = record.encode().value();
    ASSERT_EQ(send(a, body(first)).status, 200);
    const Reply r = send(a, body(second));
    ASSERT_EQ(r.status, 200) << r.error();
    const float t100 = first.time;
    const float t60 = second.time;
    // Both runs are the user's; the racers are two (the 60m's racer has no 100m time).
    EXPECT_EQ(page(a, 4)[0]["score"], game::ScoreCalculator::calculateScore({t60, t100, -1, -1}));
    const int racer100 = game::ScoreCalculator::calculateScore({-1, t100, -1, -1});
    const int racer60 = game::ScoreCalculator::calculateScore({t60, -1, -1, -1});
    EXPECT_EQ(page(a, 5)[0]["score"], std::max(racer100, racer60));
}

}  // namespace
// Both stores: the verified time and the points recomputed from it reach either one alike.
INSTANTIATE_TEST_SUITE_P(Backends, BoardVerification, allBackends(), backendName);

}  // namespace board::testing
