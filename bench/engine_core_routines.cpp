// Per-frame cost of routines: 10,000 waiting ones (the common case: countdowns, blinks,
// timeouts) and 10,000 that resume every frame.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

// The routines are static coroutines that take the component as a plain pointer, so the Holder has
// to outlive every suspended one. All routines started on one Holder share its steps counter.
struct Holder : engine::Component {
    int steps = 0;
    static engine::Routine waitLong(Holder* self) {
        // At 1/60 s a frame this wait lasts about 60 million frames, so the increment after it
        // stays out of reach of a normal run and the cost measured is that of waiting alone.
        co_await engine::seconds(1.0e6f);
        ++self->steps;
    }
    static engine::Routine everyFrame(Holder* self) {
        for (;;) {
            co_await engine::nextFrame();
            ++self->steps;
        }
    }
    static engine::Routine untilFlag(Holder* self) {
        // Steps starts at 0 and nothing in this benchmark lowers it, so the condition stays false
        // and the routines remain pending for the whole measurement.
        co_await engine::until([self] { return self->steps < 0; });
    }
};

enum class Kind { Waiting, EveryFrame, Until };

void run(benchmark::State& state, Kind kind) {
    engine::World w;
    auto h = w.scene.createObject("Holder")->addComponent<Holder>();
    const int n = static_cast<int>(state.range(0));
    // Starting happens before the timed loop, so its cost is left out. With n = 0 nothing is
    // started and the frame of a nearly empty world is timed, the baseline for the 10,000 case.
    for (int i = 0; i < n; ++i) {
        switch (kind) {
            case Kind::Waiting:
                h->startRoutine(Holder::waitLong(h.get()));
                break;
            case Kind::EveryFrame:
                h->startRoutine(Holder::everyFrame(h.get()));
                break;
            case Kind::Until:
                h->startRoutine(Holder::untilFlag(h.get()));
                break;
        }
    }
    for (auto _ : state) {
        w.runFrame(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(h->steps);
    state.counters["routines"] = static_cast<double>(w.routines.count());
}

void BM_FrameWithWaitingRoutines(benchmark::State& s) {
    run(s, Kind::Waiting);
}
void BM_FrameWithRoutinesResumingEveryFrame(benchmark::State& s) {
    run(s, Kind::EveryFrame);
}
void BM_FrameWithUntilRoutines(benchmark::State& s) {
    run(s, Kind::Until);
}

BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithRoutinesResumingEveryFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithUntilRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
