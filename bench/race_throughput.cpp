// Whole races of the real game, headless, as sprint-sim runs them: a rhythm player and seven
// bots at difficulty 1, frames of 1/60 s, the racers' set-up and the start procedure ("on your
// marks", "set") included in the wall time. x_real_time = race seconds (from the start to the
// last finisher) per wall second. The game's target for the 400m: at least 300.
#include <benchmark/benchmark.h>

#include "game/race/race_event.h"
#include "game/sim/race_sim.h"

namespace {

void BM_Race(benchmark::State& state) {
    game::RaceSimOptions o;
    o.raceEvent = static_cast<int>(state.range(0));
    o.bots = 7;
    o.difficulty = 1.0f;
    o.seed = 1;
    game::RaceSim sim(o);  // the game's start-up is not part of a race
    double simSeconds = 0.0;
    for (auto _ : state) {
        const game::RaceSimRace race = sim.runRace();
        simSeconds += race.simSeconds;
        benchmark::DoNotOptimize(race.racers.data());
    }
    state.SetLabel(std::string(game::eventName(o.raceEvent)));
    state.counters["x_real_time"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Race)
    ->Arg(game::RACE_EVENT_60M)
    ->Arg(game::RACE_EVENT_100M)
    ->Arg(game::RACE_EVENT_200M)
    ->Arg(game::RACE_EVENT_400M)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
