// The windowed race frame: a 100m with eight racers (a rhythm player and seven bots) in the
// game's own scene (stadium, big screen, race UI), drawn by the game's renderer into a 1280 x 720
// window and swapped every frame, as the game does; frame_ms (median) and frame_ms_p95 are the
// wall times from one swap to the next while the race runs (simulation, UI and drawing), cpu_ms
// the process's CPU time per frame (the software GL driver's threads included). Beside it, in
// the same window and run, a bare SDL2 + epoxy GL program draws exactly the draws the renderer
// made in one frame of that race (the same meshes, instances and views, each view as often as
// the game draws it, one plain lit shader, a full-screen sky, the UI's triangles blended) and
// swaps: bare_frame_ms and so on. The game's target: frame_ms at most 16.7 and at most 1.3 x
// the bare frame, on two cores of software GL under Xvfb:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_race_frame
// (scripts/bench runs it so). Without an X display it draws through SDL's offscreen driver.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/bare_frame.h"
#include "bench/gl_window.h"
#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/race/race_event.h"
#include "game/race/race_manager.h"
#include "game/shell/global_controller.h"
#include "game/sim/race_sim.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
/// The frame recorded for the bare program: two seconds into the race, the field bunched.
constexpr int RECORDED_RUNNING_FRAME = 120;
/// Frames the bare program draws (as many as a 10 s race runs).
constexpr int BARE_FRAMES = 600;

using Clock = std::chrono::steady_clock;

/// The middle and the 95th percentile of a set of frame times.
struct Percentiles {
    double median = 0, p95 = 0;
};

Percentiles percentiles(std::vector<double> ms) {
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
    return {at(0.5), at(0.95)};
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

/// Each frame's wall time and the process's CPU time in it (every thread, the software GL
/// driver's included): on a machine shared with other work the CPU time moves less.
struct FrameClock {
    std::vector<double> wallMs, cpuMs;

    /// Ends a frame; `counted` keeps its times.
    void tick(bool counted) {
        const Clock::time_point now = Clock::now();
        const double cpu = processCpuMs();
        if (counted && started_) {
            wallMs.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
            cpuMs.push_back(cpu - lastCpu_);
        }
        last_ = now;
        lastCpu_ = cpu;
        started_ = true;
    }

  private:
    Clock::time_point last_;
    double lastCpu_ = 0;
    bool started_ = false;
};

/// Puts one program's figures on the benchmark as `prefix`frame_ms, ..._p95 and cpu_ms.
void report(benchmark::State& state, const std::string& prefix, const FrameClock& clock) {
    const Percentiles wall = percentiles(clock.wallMs), cpu = percentiles(clock.cpuMs);
    state.counters[prefix + "frame_ms"] = wall.median;
    state.counters[prefix + "frame_ms_p95"] = wall.p95;
    state.counters[prefix + "cpu_ms"] = cpu.median;
    state.counters[prefix + "frames"] = static_cast<double>(clock.wallMs.size());
}

/// The game's race, drawn: frame times while the racers run, and one frame's draws.
struct RaceRun {
    FrameClock clock;
    engine::FrameRecord record;
    engine::RenderStats stats;
};

RaceRun runRace(bench::GlWindow& w) {
    game::RaceSimOptions o;
    o.raceEvent = game::RACE_EVENT_100M;
    o.bots = 7;
    o.difficulty = 1.0f;
    o.seed = 1;
    o.drawn = true;
    game::RaceSim sim(o);
    engine::Renderer renderer(sim.world().scene, {WIDTH, HEIGHT});
    RaceRun run;
    int running = 0;
    int mostCameras = 0;
    bool recording = false;
    // RACE_FRAME_PICTURE=FILE.png keeps the recorded frame as a picture to look at.
    const char* picture = std::getenv("RACE_FRAME_PICTURE");
    const engine::FrameLoop::HookId hook = sim.world().loop.addHook(engine::FrameHook::Render, [&] {
        renderer.render();
        mostCameras = std::max(mostCameras, renderer.stats().cameras);
        if (recording) {
            // A camera drawn every few frames may have skipped this one: the frame kept is one
            // that drew every camera.
            recording = renderer.stats().cameras < mostCameras;
            if (recording) {
                renderer.recordNextFrame(run.record);
            } else {
                run.stats = renderer.stats();
                if (picture != nullptr)
                    renderer.saveFramebuffer(picture);
            }
        }
        w.swap();
        const auto* rm = sim.gc().raceManager.get();
        const bool racing = rm && rm->raceStatus == game::RaceManager::STATUS_GO;
        run.clock.tick(racing);
        if (racing && ++running == RECORDED_RUNNING_FRAME) {
            renderer.recordNextFrame(run.record);
            recording = true;
        }
    });
    sim.runRace();
    sim.world().loop.removeHook(hook);
    return run;
}

FrameClock runBare(bench::GlWindow& w, const engine::FrameRecord& record) {
    bench::BareFrame frame(record, {WIDTH, HEIGHT});
    FrameClock clock;
    for (int i = 0; i <= BARE_FRAMES; ++i) {
        frame.draw(i);
        w.swap();
        clock.tick(true);
    }
    return clock;
}

/// The game's race frame and the bare program's, one after the other in the same window.
void BM_RaceFrame720p(benchmark::State& state) {
    bench::GlWindow w(WIDTH, HEIGHT, bench::WindowKind::Shown);
    if (!w.context) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) {
        const RaceRun run = runRace(w);
        const FrameClock bare = runBare(w, run.record);
        report(state, "", run.clock);
        report(state, "bare_", bare);
        const double game = percentiles(run.clock.wallMs).median;
        const double baseline = percentiles(bare.wallMs).median;
        state.counters["x_bare"] = baseline > 0 ? game / baseline : 0.0;
        const double gameCpu = percentiles(run.clock.cpuMs).median;
        const double bareCpu = percentiles(bare.cpuMs).median;
        state.counters["x_bare_cpu"] = bareCpu > 0 ? gameCpu / bareCpu : 0.0;
        state.counters["draw_calls"] = run.stats.drawCalls;
        state.counters["triangles"] = run.stats.triangles;
        state.counters["cameras"] = run.stats.cameras;
    }
    state.SetLabel(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
}
BENCHMARK(BM_RaceFrame720p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
