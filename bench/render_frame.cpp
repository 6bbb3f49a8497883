// Cost of one 1280 x 720 frame on the machine's GL (software llvmpipe on CI): ~500 lit boxes
// over a ground plane with a sky, rain, and a screen of UI text, drawn and finished; and the
// read-back and PNG write of a screenshot. Runs under SDL's offscreen driver (no X server).
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/gl_window.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

// Two benchmarks share one scene builder. Each opens its own offscreen window, gives up if that
// has no GL context, and only then builds a world and a renderer over its scene. The window is
// declared first, so it is destroyed last, after the renderer that draws through its context. Both
// draw one frame before timing starts: it keeps first-draw work out of the frame figures and gives
// the screenshot a picture to read.
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

/// The stadium-sized test scene: a ground, 500 boxes in rows, a sun, rain and UI.
void buildScene(engine::World& world, bool rain) {
    using namespace engine;
    world.scene.createObject("Environment")->addComponent<RenderSettings>();
    const Ref<GameObject> sun = world.scene.createObject("Sun");
    sun->transform().setEulerAngles({50, -30, 0});
    sun->addComponent<Light>();
    const Ref<GameObject> cam = world.scene.createObject("Main Camera");
    cam->transform().localPosition = {0, 8, -30};
    cam->transform().lookAt({0, 0, 20});
    cam->addComponent<Camera>();
    world.scene.createObject("Ground")->addComponent<MeshRenderer>(
        Mesh::plane({400, 400}), std::make_shared<Material>(glm::vec4(0.3f, 0.6f, 0.3f, 1)));
    // One mesh and one material serve all 500 boxes, so they are made once, outside the loop.
    const std::shared_ptr<const Mesh> box = Mesh::box();
    const auto material = std::make_shared<Material>(glm::vec4(0.8f, 0.3f, 0.2f, 1));
    for (int i = 0; i < 500; ++i) {
        const Ref<GameObject> o = world.scene.createObject("Box");
        // 25 columns by 20 rows: x runs from -24 to 24 and z from 0 to 47.5. Box 37 has column 37
        // % 25 - 12 = 0 and row 37 / 25 = 1 (integer division), so it stands at x 0, z 2.5.
        o->transform().localPosition = {static_cast<float>(i % 25 - 12) * 2.0f, 0.5f,
                                        static_cast<float>(i / 25) * 2.5f};
        o->addComponent<MeshRenderer>(box, material);
    }
    if (rain) {
        const Ref<GameObject> r = world.scene.createObject("Rain");
        r->transform().localPosition = {0, 15, 10};
        const Ref<ParticleSystem> ps = r->addComponent<ParticleSystem>();
        ps->play();
        // One simulated second, run before the canvas exists, so these frames carry no UI. The
        // timed loops never step the world.
        world.runFrames(60, 1.0f / 60.0f);  // fill the sky with drops
    }
    const Ref<GameObject> canvas = world.scene.createObject("Canvas");
    canvas->addComponent<Canvas>()->setWindowSize({WIDTH, HEIGHT});
    for (int i = 0; i < 8; ++i) {
        const Ref<GameObject> button = world.scene.createObject("Button", canvas);
        const Ref<RectTransform> rt = button->addComponent<RectTransform>();
        rt->setAnchors({0, 0}, {0, 0});
        rt->setSizeDelta({400, 90});
        // Buttons step down by 120 from 1000 to 160; at 90 high, they leave gaps of 30.
        rt->setAnchoredPosition({300, 1000 - 120 * static_cast<float>(i)});
        button->addComponent<Image>()->color = {0.95f, 0.95f, 0.95f, 0.9f};
        const Ref<GameObject> label = world.scene.createObject("Text", button);
        label->addComponent<RectTransform>()->setAnchors({0, 0}, {1, 1});
        const Ref<Text> t = label->addComponent<Text>();
        t->text = "开始比赛 Start 100m";
        t->fontSize = 36;
        t->color = {0.1f, 0.1f, 0.1f, 1};
        t->alignment = TextAnchor::MiddleCenter;
    }
}

void BM_RenderFrame720p(benchmark::State& state) {
    bench::GlWindow w(WIDTH, HEIGHT, bench::WindowKind::Offscreen);
    if (!w.context) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    engine::World world;
    buildScene(world, state.range(0) != 0);
    engine::Renderer renderer(world.scene, {WIDTH, HEIGHT});
    renderer.render();
    // Waits for the warm-up frame, or its unfinished work would fall into the first timed
    // iteration.
    glFinish();
    for (auto _ : state) {
        renderer.render();
        // Blocks until the frame is really drawn; without it the loop could time little more than
        // issuing commands.
        glFinish();
    }
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["particles"] = renderer.stats().particles;
}
// Argument 0 is the dry scene, 1 the rainy one. Wall time is used because CPU time counts the
// benchmark's own thread by default and would miss drawing done on driver threads.
BENCHMARK(BM_RenderFrame720p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Screenshot720p(benchmark::State& state) {
    bench::GlWindow w(WIDTH, HEIGHT, bench::WindowKind::Offscreen);
    if (!w.context) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    engine::World world;
    buildScene(world, false);
    engine::Renderer renderer(world.scene, {WIDTH, HEIGHT});
    renderer.render();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "bench_render_frame.png";
    // Nothing is redrawn here, so each pass saves the same picture over the same file.
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.saveFramebuffer(file));
    std::filesystem::remove(file);
}
BENCHMARK(BM_Screenshot720p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
