// A whole 400m of the game (a rhythm player and seven bots at difficulty 1, set-up, marks and
// start included) against bare Bullet stepping the same bodies and shapes for the same steps
// (bare_replay.h). The game's targets: the race at least 300x faster than real time and
// within 1.5x of the bare stepping at the game's settings.
#include <benchmark/benchmark.h>

#include "bench/bare_replay.h"
#include "engine/core/world.h"
#include "engine/time/frame_loop.h"
#include "game/race/race_manager.h"
#include "game/shell/global_controller.h"
#include "game/sim/race_sim.h"

namespace {

game::RaceSimOptions race400() {
    game::RaceSimOptions o;
    o.raceEvent = game::RACE_EVENT_400M;
    o.bots = 7;
    o.difficulty = 1.0f;
    o.seed = 1;
    return o;
}

/// Every physics step of the race from its marks to its end.
struct RecordedRace {
    bench::Recording rec;
    int solverIterations = 0;
};

RecordedRace recordRace() {
    game::RaceSim sim(race400());
    RecordedRace out;
    engine::World& world = sim.world();
    const engine::PhysicsWorld& physics = *world.services.physics;
    out.solverIterations = physics.solverIterations;
    game::RaceManager* race = sim.gc().raceManager.get();
    const auto hook = world.loop.addHook(engine::FrameHook::PhysicsStep, [&] {
        const int status = race->raceStatus;
        if (status < game::RaceManager::STATUS_MARKS || status > game::RaceManager::STATUS_FINISHED)
            return;
        out.rec.step(world.scene, physics);
    });
    sim.runRace();
    world.loop.removeHook(hook);
    return out;
}

/// floor:0 steps as the game's world does; floor:1 as cheaply as Bullet steps these bodies.
void BM_BareBullet400(benchmark::State& state) {
    const RecordedRace race = recordRace();
    const bench::BareSettings settings =
        bench::BareSettings::forArg(state.range(0), race.solverIterations);
    double simSeconds = 0.0;
    for (auto _ : state)
        simSeconds += bench::stepBare(race.rec, settings);
    state.counters["steps"] = race.rec.steps;
    state.counters["bodies"] = static_cast<double>(race.rec.bodyDescs.size());
    state.counters["colliders"] = static_cast<double>(race.rec.colliderDescs.size());
    state.counters["kept_apart"] = static_cast<double>(race.rec.keptApart.size());
    state.counters["x_real_time"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareBullet400)->ArgName("floor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The same race through the game; its simulated time counts every step from the marks on, as
/// the bare stepping's does. x_bare: the race over a bare replay at the game's settings
/// (BM_BareBullet400/floor:0), both timed in this run.
void BM_Race400(benchmark::State& state) {
    const RecordedRace recorded = recordRace();
    const bench::BareSettings bare = bench::BareSettings::asTheGame(recorded.solverIterations);
    bench::SideBySide sideBySide;
    game::RaceSim sim(race400());
    double simSeconds = 0.0;
    for (auto _ : state) {
        int steps = 0;
        engine::World& world = sim.world();
        game::RaceManager* race = sim.gc().raceManager.get();
        const auto hook = world.loop.addHook(engine::FrameHook::PhysicsStep, [&] {
            const int status = race->raceStatus;
            steps += status >= game::RaceManager::STATUS_MARKS &&
                     status <= game::RaceManager::STATUS_FINISHED;
        });
        sideBySide.iteration(state, recorded.rec, bare, [&] {
            const game::RaceSimRace result = sim.runRace();
            benchmark::DoNotOptimize(result.racers.data());
        });
        world.loop.removeHook(hook);
        simSeconds += steps * static_cast<double>(bench::BARE_STEP);
    }
    state.counters["x_real_time"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
    sideBySide.report(state);
}
BENCHMARK(BM_Race400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
