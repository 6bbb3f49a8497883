// Reading the body of one real upload of the game (a 100m run of 60 frames a second): the
// service's own envelope scanner beside a general JSON tree of the same body.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/race/race_simulation_version.h"
#include "game/racer/paths_for_event_record.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_data.h"
#include "game/racer/racer_record.h"
#include "game/racer/upload_package.h"
#include "game/sim/race_sim.h"
#include "server/upload_check.h"
#include "server/upload_envelope.h"

namespace {

/// The body the game's adapter sends for a real 100m.
const std::string& uploadBody() {
    // Built once, on the first call, and kept for the process. Each benchmark asks for it before
    // its timed loop, so the race simulation is never timed, and a benchmark function that the
    // library enters again while settling its iteration count reuses the same bytes.
    static const std::string body = [] {
        game::RaceSimOptions o;
        o.bots = 7;
        game::RaceSim sim(o);
        const game::RaceSimRace race = sim.runRace();
        const auto att = sim.fieldRacers().front()->getComponent<game::PlayerAttributes>();
        const game::RacerData data{
            game::RacerRecord::fromAttributes(*att, att->id).encode().value(),
            game::PathsForEventRecord::fromAttributes(*att).value().encode()};
        // A front racer without a finish time is packed with -1 as its time.
        const std::string package =
            game::UploadPackage{1,
                                race.racers.front().finishTime.value_or(-1.0f),
                                att->racerName,
                                data.encode(),
                                -1,
                                -1}
                .encode()
                .value();
        // The library's default object keeps its keys sorted, so the dumped text runs frames,
        // lane, package, sim_version whatever the order here. A reader going front to back meets
        // the frames before the package.
        return nlohmann::json{{"package", package},
                              {"sim_version", game::RACE_SIMULATION_VERSION},
                              {"lane", att->lane},
                              {"frames", att->runFrames.encode()}}
            .dump();
    }();
    return body;
}

void BM_EnvelopeScanner(benchmark::State& state) {
    const std::string& body = uploadBody();
    for (auto _ : state) {
        auto read = board::UploadEnvelope::read(body);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

void BM_JsonTree(benchmark::State& state) {
    const std::string& body = uploadBody();
    for (auto _ : state) {
        // With exceptions off, malformed text would give a discarded value instead of a throw. The
        // tree is built and freed inside the loop, so both costs are timed.
        const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
        // On a const tree, operator[] can't insert a missing key, so "package" must be present, as
        // uploadBody() makes it.
        std::string package = j["package"].get<std::string>();
        benchmark::DoNotOptimize(package);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

/// The package's own reading and checks, as the service runs them after the envelope.
void BM_UploadCheck(benchmark::State& state) {
    const auto read = board::UploadEnvelope::read(uploadBody());
    // std::get throws if the read gave another alternative, so the loop starts only with a package
    // in hand.
    const std::string package = std::get<board::UploadEnvelope>(read).package;
    for (auto _ : state) {
        auto checked = board::UploadCheck::check(package);
        benchmark::DoNotOptimize(checked);
    }
    // The rate counts package bytes, not body bytes as in the other two benchmarks, so compare
    // times rather than throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package.size()));
}

}  // namespace

BENCHMARK(BM_UploadCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnvelopeScanner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonTree)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
