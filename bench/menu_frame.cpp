// The menu screen in a 1280 x 720 window, as the game runs it: the start screen shown, frames
// paced to 60 a second, the scene drawn and swapped each frame. cpu_percent is the process's
// CPU time (the software GL driver's threads included) over the wall time of 10 s on the start
// screen, cpu_ms the median CPU time of one frame. Beside it, in the same window and run, the
// bare program (bench/bare_frame.h) draws the draws of one recorded frame of that screen at the
// same pace: bare_cpu_percent, bare_cpu_ms. start_to_frame_ms: from making the session (store,
// log, scene) and the renderer to the first frame swapped.
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_menu_frame
// (scripts/bench runs it so). Without an X display it draws through SDL's offscreen driver.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "bench/bare_frame.h"
#include "bench/gl_window.h"
#include "engine/automation/automation_script.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/time/frame_pacer.h"
#include "game/scene/game_session.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
/// Frames measured on the start screen: ten seconds at the pace.
constexpr int MEASURED_FRAMES = 600;
/// Frames left to the screen's transition and first layout before measuring.
constexpr int SETTLING_FRAMES = 60;
/// The way to the start screen on a first visit, as a person takes it, then time to watch it.
constexpr const char* TO_THE_START_SCREEN = R"(wait-until screen "Empty Screen"
click "Welcome Close Button"
wait-until screen "Start Screen"
wait-frames 100000
)";

using Clock = std::chrono::steady_clock;

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// CPU use over a stretch of paced frames.
struct CpuUse {
    double percent = 0;
    double medianFrameMs = 0;
};

/// Runs `frame` MEASURED_FRAMES times at the display's pace and measures the process's CPU.
template <class Frame>
CpuUse measurePaced(Frame&& frame) {
    engine::FramePacer pacer(engine::FramePacer::DEFAULT_RATE);
    std::vector<double> frameCpu;
    const Clock::time_point start = Clock::now();
    const double cpuStart = processCpuMs();
    for (int i = 0; i < MEASURED_FRAMES; ++i) {
        const double before = processCpuMs();
        frame(pacer.frameTime(), i);
        frameCpu.push_back(processCpuMs() - before);
        pacer.waitForNextFrame();
    }
    return {100.0 * (processCpuMs() - cpuStart) / msSince(start), median(frameCpu)};
}

void BM_MenuScreenCpu(benchmark::State& state) {
    bench::GlWindow w(WIDTH, HEIGHT, bench::WindowKind::Shown);
    if (!w.context) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) {
        char pattern[] = "/tmp/sprint-bench-XXXXXX";
        const std::filesystem::path dir = mkdtemp(pattern);
        engine::FrameRecord record;
        CpuUse game;
        double startMs = 0;
        {
            const Clock::time_point start = Clock::now();
            game::SessionOptions options;
            options.dataDir = dir;
            options.windowSize = {WIDTH, HEIGHT};
            options.script = engine::AutomationScript::parse(TO_THE_START_SCREEN, "menu bench");
            game::GameSession session(options);
            engine::Renderer renderer(session.world().scene, {WIDTH, HEIGHT});
            session.setWindowSize({WIDTH, HEIGHT});
            const engine::FrameLoop::HookId hook = session.world().loop.addHook(
                engine::FrameHook::Render, [&renderer] { renderer.render(); });
            auto frame = [&](float dt) {
                session.runFrame(dt);
                SDL_GL_SwapWindow(w.window);
            };
            frame(1.0f / 60.0f);
            startMs = msSince(start);
            engine::FramePacer pacer(engine::FramePacer::DEFAULT_RATE);
            for (int settled = 0; settled < SETTLING_FRAMES && !session.quitRequested();) {
                frame(pacer.frameTime());
                pacer.waitForNextFrame();
                settled = session.currentScreen() == "Start Screen" ? settled + 1 : 0;
            }
            if (session.currentScreen() != "Start Screen") {
                state.SkipWithError("the start screen did not come up");
                break;
            }
            game = measurePaced([&](float dt, int i) {
                if (i == MEASURED_FRAMES / 2)
                    renderer.recordNextFrame(record);
                frame(dt);
            });
            session.world().loop.removeHook(hook);
        }
        std::filesystem::remove_all(dir);

        bench::BareFrame bare(record, {WIDTH, HEIGHT});
        const CpuUse baseline = measurePaced([&](float, int i) {
            bare.draw(i);
            w.swap();
        });
        state.counters["start_to_frame_ms"] = startMs;
        state.counters["cpu_percent"] = game.percent;
        state.counters["cpu_ms"] = game.medianFrameMs;
        state.counters["bare_cpu_percent"] = baseline.percent;
        state.counters["bare_cpu_ms"] = baseline.medianFrameMs;
        state.counters["x_bare"] = baseline.percent > 0 ? game.percent / baseline.percent : 0.0;
        state.counters["draw_calls"] = static_cast<double>(record.draws.size());
    }
    state.SetLabel(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
}
BENCHMARK(BM_MenuScreenCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
