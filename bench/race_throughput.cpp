// Whole races as sprint-sim runs them: a rhythm player and seven bots at difficulty 1, the
// headless frame time of 1/60 s, set-up included. x_real_time = race seconds simulated per
// wall second (the marks and set before the start are simulated too, not counted).
#include <benchmark/benchmark.h>

#include "game/locomotion/runner_sim.h"
#include "game/race/race_event.h"

namespace {

void BM_Race(benchmark::State& state) {
    game::RunnerSimOptions o;
    o.raceEvent = static_cast<int>(state.range(0));
    o.bots = 7;
    std::uint32_t seed = 1;
    double simSeconds = 0.0;
    for (auto _ : state) {
        o.seed = seed++;
        game::RunnerSim sim(o);
        const game::SimRaceResult race = sim.run();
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
