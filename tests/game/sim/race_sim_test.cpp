// The sim's report: its JSON shape, races that do not end with every racer home, and the
// command line's answers to bad flags.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/racer/player_attributes.h"
#include "game/sim/race_sim.h"

namespace game {
namespace {

// Checks one racer of the report, live or replayed. It uses ASSERT inside a void function, which
// leaves only this helper on failure, so the caller goes on to the next racer.
void expectRacerShape(const nlohmann::json& r) {
    ASSERT_TRUE(r.is_object());
    // The exact count makes a key added to the report fail here until this helper knows it too.
    EXPECT_EQ(r.size(), 7u) << r.dump();
    ASSERT_TRUE(r.contains("role"));
    const std::string role = r["role"];
    EXPECT_TRUE(role == "player" || role == "bot" || role == "ghost") << role;
    EXPECT_TRUE(r["lane"].is_number_integer());
    EXPECT_TRUE(r["finish_time"].is_number() || r["finish_time"].is_null());
    EXPECT_TRUE(r["top_speed"].is_number());
    EXPECT_TRUE(r["min_energy"].is_number());
    EXPECT_TRUE(r["reaction_time"].is_number() || r["reaction_time"].is_null());
    ASSERT_TRUE(r["splits_10m"].is_array());
    // A racer without a finish time must report no splits at all, not the ones it passed before
    // the race ended.
    if (r["finish_time"].is_null()) {
        EXPECT_TRUE(r["splits_10m"].empty());
    } else {
        ASSERT_FALSE(r["splits_10m"].empty());
        // Both numbers come from the same time, so they are compared exactly: a finish of 10.42
        // needs splits such as [5.3, 10.42].
        EXPECT_EQ(r["splits_10m"].back(), r["finish_time"]) << "the last split is the finish";
        // Starting from zero makes the first split prove itself positive; after that each must be
        // later than the one before, so equal splits fail.
        double previous = 0.0;
        for (const auto& s : r["splits_10m"]) {
            EXPECT_GT(s.get<double>(), previous) << r.dump();
            previous = s.get<double>();
        }
    }
}

// Checks the keys that every race has. The replay key is left to the callers, because it appears
// only when a replay was asked for.
void expectRaceShape(const nlohmann::json& race) {
    ASSERT_TRUE(race.is_object());
    EXPECT_TRUE(race["seed"].is_number_integer());
    EXPECT_TRUE(race["wall_ms"].is_number());
    EXPECT_TRUE(race["sim_s"].is_number());
    ASSERT_TRUE(race["racers"].is_array());
    for (const auto& r : race["racers"])
        expectRacerShape(r);
}

TEST(RaceSimJson, HasTheDocumentedShape) {
    RaceSimRace race;
    race.seed = 3;
    race.wallMs = 12.5;
    race.simSeconds = 10.3f;
    race.racers.push_back({"player", 5, 10.42f, 1042, 24.1f, 71.0f, -1.0f, {5.3f, 10.42f}, 0.18f});
    // The second racer has neither a finish time nor a reaction time, which sends both empty
    // optionals through the writer and must give null, not 0 or -1.
    race.racers.push_back({"bot", 4, std::nullopt, -1, 3.0f, 99.5f, -1.0f, {}, std::nullopt});
    // The text is parsed back, so the checks below see what a reader of the output would see.
    const nlohmann::json j = nlohmann::json::parse(raceSimJson(RACE_EVENT_100M, {race}));

    EXPECT_EQ(j.size(), 2u);
    EXPECT_EQ(j["event"], "100m");
    ASSERT_EQ(j["races"].size(), 1u);
    const auto& r = j["races"][0];
    expectRaceShape(r);
    EXPECT_FALSE(r.contains("replay")) << "only a replayed race reports one";
    EXPECT_EQ(r["seed"], 3);
    EXPECT_DOUBLE_EQ(r["wall_ms"].get<double>(), 12.5);
    // The tolerance is tighter than a float's own error: 10.3f widened to double is about
    // 10.30000019, off by 1.9e-7. The test passes only if the float is written as its short
    // decimal, 10.3.
    EXPECT_NEAR(r["sim_s"].get<double>(), 10.3, 1e-9);
    EXPECT_EQ(r["racers"][0]["role"], "player");
    EXPECT_EQ(r["racers"][0]["lane"], 5);
    EXPECT_NEAR(r["racers"][0]["finish_time"].get<double>(), 10.42, 1e-9);
    EXPECT_TRUE(r["racers"][1]["finish_time"].is_null()) << "a racer that did not finish";
    EXPECT_EQ(r["racers"][0]["splits_10m"], nlohmann::json::parse("[5.3, 10.42]"));
    EXPECT_NEAR(r["racers"][0]["reaction_time"].get<double>(), 0.18, 1e-9);
    EXPECT_TRUE(r["racers"][1]["reaction_time"].is_null()) << "a racer that never pressed";
}

TEST(RaceSimJson, EveryEventIsNamedAsOnTheCommandLine) {
    // Indexed directly by the event constant, so the names must stay in the order of the
    // constants, which run from 0 to 3.
    const std::array<const char*, 4> names = {"60m", "100m", "200m", "400m"};
    for (int e = RACE_EVENT_60M; e <= RACE_EVENT_400M; ++e) {
        const auto j = nlohmann::json::parse(raceSimJson(e, {}));
        EXPECT_EQ(j["event"], names[static_cast<std::size_t>(e)]);
        // With no races the list must still be an empty array and not null.
        EXPECT_TRUE(j["races"].is_array());
    }
}

TEST(RaceSim, APlayerWhoNeverRunsIsReportedUnfinishedAndTheRaceStillEnds) {
    RaceSimOptions options;
    options.raceEvent = RACE_EVENT_60M;
    options.bots = 2;
    options.difficulty = 1.0f;
    options.seed = 2;
    // With this policy the player never presses, so the race has to end without it crossing the
    // line.
    options.policy = PlayerPolicy::None;
    options.replay = true;
    RaceSim sim(options);
    const RaceSimRace race = sim.runRace();

    // Two bots and the player. The player is reported first, so the loop over the bots starts at
    // 1.
    ASSERT_EQ(race.racers.size(), 3u);
    EXPECT_EQ(race.racers[0].role, "player");
    EXPECT_FALSE(race.racers[0].finishTime.has_value());
    EXPECT_FLOAT_EQ(race.racers[0].topSpeed, 0.0f);
    EXPECT_FALSE(race.racers[0].reactionTime.has_value()) << "it never pressed";
    for (std::size_t k = 1; k < race.racers.size(); ++k) {
        EXPECT_EQ(race.racers[k].role, "bot");
        EXPECT_TRUE(race.racers[k].finishTime.has_value());
        // A bot goes off on its drawn reaction, well after the gun; six splits in a 60m.
        ASSERT_TRUE(race.racers[k].reactionTime.has_value());
        EXPECT_GT(*race.racers[k].reactionTime, 0.01f);
        EXPECT_LT(*race.racers[k].reactionTime, 0.5f);
        EXPECT_EQ(race.racers[k].splits10m.size(), 6u);
    }
    // Ended once the bots were home, not at the 90 s limit.
    EXPECT_LT(race.simSeconds, options.timeLimit / 2.0f);

    const auto j = nlohmann::json::parse(raceSimJson(options.raceEvent, {race}));
    expectRaceShape(j["races"][0]);
    EXPECT_TRUE(j["races"][0]["racers"][0]["finish_time"].is_null());
    ASSERT_TRUE(j["races"][0]["replay"].is_array());
    // Three racers ran but the player has no finish time, which leaves the two bots.
    EXPECT_EQ(j["races"][0]["replay"].size(), 2u) << "only finishers are replayed";
    for (const auto& r : j["races"][0]["replay"])
        expectRacerShape(r);
}

TEST(RaceSim, RepeatedRacesTakeConsecutiveSeedsAndLanesFromTheDraw) {
    RaceSimOptions options;
    options.raceEvent = RACE_EVENT_60M;
    options.bots = 7;
    options.difficulty = 1.0f;
    // The first race uses this seed itself and each further race adds one: 20, then 21. The policy
    // stays at its default, under which the player is expected to finish as well.
    options.seed = 20;
    RaceSim sim(options);
    const auto races = sim.runMany(2);
    ASSERT_EQ(races.size(), 2u);
    EXPECT_EQ(races[0].seed, 20u);
    EXPECT_EQ(races[1].seed, 21u);
    for (const RaceSimRace& race : races) {
        ASSERT_EQ(race.racers.size(), 8u);
        // Nine counters let lanes 1 to 8 serve as the index without an offset; slot 0 stays
        // unused.
        std::array<int, 9> seen{};
        for (const RaceSimRacer& r : race.racers) {
            // These two must stop the test and not merely report, since the lane is used as an
            // array index right after.
            ASSERT_GE(r.lane, 1);
            ASSERT_LE(r.lane, 8);
            ++seen[static_cast<std::size_t>(r.lane)];
            EXPECT_TRUE(r.finishTime.has_value()) << "lane " << r.lane;
        }
        // Eight racers share eight lanes, so a lane drawn twice also leaves another one at 0.
        for (int lane = 1; lane <= 8; ++lane)
            EXPECT_EQ(seen[static_cast<std::size_t>(lane)], 1);
    }
}

TEST(RaceSim, RefusesAFieldLargerThanTheLanes) {
    // The player takes one of the eight lanes, so seven bots fill the field. The two values lie
    // just outside on either side.
    for (int bots : {-1, 8}) {
        RaceSimOptions options;
        options.bots = bots;
        EXPECT_THROW(RaceSim{options}, std::invalid_argument) << bots;
    }
}

/// The sim's command line: its exit code and what it printed.
struct CliRun {
    // Stays at -1 if the program could not be started or did not exit normally. No real exit code
    // is negative, so it cannot pass for the 0 or 2 the tests expect.
    int exitCode = -1;
    std::string out;
};

// Runs the program through the shell, so one string can hold several flags separated by spaces.
// Standard error is dropped, which leaves out with standard output alone; the JSON test parses
// that as a whole.
CliRun runCli(const std::string& args) {
    const std::filesystem::path exe = std::filesystem::path(SPRINT_BIN_DIR) / "sprint-sim";
    CliRun run;
    const std::string command = exe.string() + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer{};
    // Each call reads at most 4095 characters, so a long line of JSON arrives in pieces that the
    // append joins again.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        run.out += buffer.data();
    }
    // pclose waits for the command to end and returns a wait status, not the exit code. On Linux
    // an exit with 2 comes back as 512, so the macros have to unpack it.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Lets the command line tests skip themselves where the program has not been built.
bool haveCli() {
    return std::filesystem::exists(std::filesystem::path(SPRINT_BIN_DIR) / "sprint-sim");
}

TEST(SprintSimCommandLine, BadFlagsExitWithTwo) {
    if (!haveCli())
        GTEST_SKIP() << "sprint-sim is not built";
    // Counts and difficulties out of range, unknown names, a seed that is no number and a folder
    // that does not exist. The exact code 2 matters, since a shell that cannot find the program
    // reports 127.
    const char* cases[] = {"--bots 8",         "--bots -1",
                           "--event 50m",      "--player-policy x",
                           "--difficulty 1.5", "--difficulty 0",
                           "--repeat 0",       "--no-such-flag",
                           "--seed minus",     "--data-dir /no/such/folder"};
    for (const char* args : cases) {
        EXPECT_EQ(runCli(args).exitCode, 2) << args;
    }
}

TEST(SprintSimCommandLine, JsonIsOneObjectOfTheDocumentedShape) {
    if (!haveCli())
        GTEST_SKIP() << "sprint-sim is not built";
    const CliRun run =
        runCli("--event 60m --bots 1 --difficulty 1 --seed 5 --repeat 2 --replay --json");
    // Checked before parsing, because the parser throws on empty or partial text and would hide
    // the real cause.
    ASSERT_EQ(run.exitCode, 0);
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["event"], "60m");
    ASSERT_EQ(j["races"].size(), 2u);
    EXPECT_EQ(j["races"][0]["seed"], 5);
    EXPECT_EQ(j["races"][1]["seed"], 6);
    for (const auto& race : j["races"]) {
        expectRaceShape(race);
        EXPECT_EQ(race["racers"].size(), 2u);
        EXPECT_TRUE(race["replay"].is_array());
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(RaceSim, AReplayShowsTheSameSplitsAndReactionsAsTheLiveRace) {
    RaceSimOptions options;
    options.raceEvent = RACE_EVENT_100M;
    options.bots = 3;
    options.difficulty = 1.0f;
    options.seed = 7;
    options.replay = true;
    RaceSim sim(options);
    const RaceSimRace race = sim.runRace();
    // Only finishers are replayed, so equal sizes also mean that the whole field came home.
    ASSERT_EQ(race.replay.size(), race.racers.size());
    for (const RaceSimRacer& live : race.racers) {
        SCOPED_TRACE(live.role + " in lane " + std::to_string(live.lane));
        // Matched by lane, which is unique within a race, so the order of the replay list does not
        // matter.
        const auto replayed =
            std::find_if(race.replay.begin(), race.replay.end(),
                         [&](const RaceSimRacer& r) { return r.lane == live.lane; });
        ASSERT_NE(replayed, race.replay.end());
        ASSERT_EQ(replayed->splits10m.size(), 10u);
        ASSERT_EQ(live.splits10m.size(), 10u);
        // The last split is the time each was credited with; the others come from the run.
        for (std::size_t k = 0; k + 1 < live.splits10m.size(); ++k)
            EXPECT_FLOAT_EQ(replayed->splits10m[k], live.splits10m[k]) << "split " << k;
        // Compares the optionals themselves, exactly: a reaction present on one side and absent on
        // the other fails too.
        EXPECT_EQ(replayed->reactionTime, live.reactionTime);
    }
    // The replay's racers kept their energy as they ran: from full, spent by the finish.
    for (const auto& racer : sim.fieldRacers()) {
        ASSERT_TRUE(racer);
        const auto att = racer->getComponent<PlayerAttributes>();
        ASSERT_TRUE(att->energyPath) << racer->tag();
        // The path may be longer than the part that was run. The last value in use therefore sits
        // at pathLength - 1, and back() could read an entry beyond the run.
        ASSERT_GE(att->energyPath->size(), static_cast<std::size_t>(att->pathLength));
        EXPECT_FLOAT_EQ(att->energyPath->front(), 100.0f);
        EXPECT_LT((*att->energyPath)[static_cast<std::size_t>(att->pathLength) - 1], 100.0f);
    }
}

}  // namespace
}  // namespace game
