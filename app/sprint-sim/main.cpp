// sprint-sim: races of the real game without its screens being watched.
//   sprint-sim --event 100m --bots 7 [--difficulty D] --seed 1
//              [--player-policy rhythm|none|both] [--ghost-of-last] [--replay] [--repeat K]
//              [--json] [--data-dir D]
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/common/number_flags.h"
#include "game/locomotion/runner_sim.h"
#include "game/race/race_event.h"
#include "game/sim/race_sim.h"

namespace {

// Tries the event constants from RACE_EVENT_60M up to RACE_EVENT_400M and returns the first whose
// game::eventName equals the text, so they must be consecutive with these two at the ends. Gives
// -1 when none matches; the names the --event check in main admits must be spelled as eventName
// spells them.
int eventFromName(const std::string& name) {
    for (int e = game::RACE_EVENT_60M; e <= game::RACE_EVENT_400M; ++e) {
        if (game::eventName(e) == name) {
            return e;
        }
    }
    return -1;
}

}  // namespace

// Exits with 0 after the races or --help, USAGE_ERROR for a refused command line and 1 when the
// simulation throws.
int main(int argc, char** argv) {
    CLI::App app{
        "Races of the game without its screens: each racer's lane, finish time, top speed and "
        "lowest energy, and the wall time per race."};
    std::string event = "100m";
    std::string policy = "rhythm";
    int bots = 0;
    // Empty means the flag was absent, which no number in the allowed range could express.
    std::optional<float> difficulty;
    std::uint32_t seed = 1;
    int repeat = 1;
    bool ghostOfLast = false;
    bool replay = false;
    bool json = false;
    std::string dataDir;
    app.add_option("--event", event, "60m, 100m, 200m or 400m")
        ->check(CLI::IsMember({"60m", "100m", "200m", "400m"}));
    app.add_option("--bots", bots, "bots besides the player (0 to 7)")->check(app::integerIn(0, 7));
    app.add_option("--difficulty", difficulty,
                   "bot difficulty, above 0 and at most 1 (default: the race's own choice)")
        ->check(app::finiteIn(0.01, 1.0));
    // The limits are those of std::uint32_t, so -1 or 4294967296 is refused as text and never
    // reaches the conversion.
    app.add_option("--seed", seed, "seed of the first race")->check(app::integerIn(0, UINT32_MAX));
    app.add_option("--player-policy", policy,
                   "rhythm (a bot's phases as the player's legs), none, or both (both legs held)")
        ->check(CLI::IsMember({"rhythm", "none", "both"}));
    app.add_flag("--ghost-of-last", ghostOfLast,
                 "also race a ghost of the previous race's player (the first race's comes from "
                 "an unreported lead-in race)");
    app.add_flag("--replay", replay, "replay each race from its recording and report it too");
    app.add_option("--repeat", repeat, "races, with seeds seed, seed + 1, ...")
        ->check(app::integerIn(1, 100000));
    app.add_flag("--json", json, "print one JSON object");
    app.add_option("--data-dir", dataDir,
                   "an existing folder for the store file and the log (default: a temporary "
                   "folder, removed afterwards, so the user's own racers are never touched)")
        ->check(CLI::ExistingDirectory);
    if (auto exit = app::parseCommandLine(app, argc, argv, "sprint-sim"))
        return *exit;

    game::RaceSimOptions options;
    options.raceEvent = eventFromName(event);
    options.bots = bots;
    options.difficulty = difficulty;
    options.seed = seed;
    // The dereference relies on the --player-policy check above: a word added to that list must
    // also be one parsePlayerPolicy accepts.
    options.policy = *game::parsePlayerPolicy(policy);
    options.ghostOfLast = ghostOfLast;
    options.replay = replay;
    options.dataDir = dataDir;

    // The constructor is inside the try as well, so a failure while setting up also ends as a
    // message on stderr and status 1.
    try {
        game::RaceSim sim(options);
        const auto races = sim.runMany(repeat);
        // The whole report is built before it is written, so an exception leaves no partial report
        // on stdout. Only the JSON gets a newline here; the text form is printed just as returned.
        const std::string out = json ? game::raceSimJson(options.raceEvent, races) + "\n"
                                     : game::raceSimText(options.raceEvent, races);
        std::fputs(out.c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sprint-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
