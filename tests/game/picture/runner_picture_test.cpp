// A runner mid-stride on the track, drawn by the real renderer, as a player would see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/runner_sim.h"
#include "tests/support/gl_context.h"

namespace game {
namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
/// Two seconds into the race the runner is at speed, legs apart.
constexpr float SECONDS_INTO_RACE = 2.0f;

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const std::vector<std::uint8_t>& topDown, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)) * 4;
    return {topDown[i], topDown[i + 1], topDown[i + 2]};
}

int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST(RunnerPicture, ARunnerMidStrideShowsOnTheTrack) {
    engine::testing::GlContext gl(WIDTH, HEIGHT);
    if (!gl.ok()) GTEST_SKIP() << "no OpenGL context here: " << gl.error();

    RunnerSimOptions options;
    options.raceEvent = RACE_EVENT_100M;
    RunnerSim sim(options);
    while (sim.raceTime() < SECONDS_INTO_RACE && sim.runFrame()) {
    }
    ASSERT_GE(sim.raceTime(), SECONDS_INTO_RACE);
    const auto runner = sim.racers().front();
    const auto anim = runner->getComponent<PlayerAnimationV2>();
    ASSERT_GT(anim->speedHoriz, 5.0f) << "the runner should be running";

    // A camera beside the runner, looking at its hips from the infield side.
    auto& scene = sim.world().scene;
    const glm::vec3 hips = runner->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
    auto cameraObject = scene.createObject("Picture Camera");
    auto camera = cameraObject->addComponent<engine::Camera>();
    camera->fieldOfView = 40.0f;
    cameraObject->transform().setPosition(hips + glm::vec3(-5.0f, 0.3f, 0.0f));
    cameraObject->transform().lookAt(hips);

    engine::Renderer renderer(scene, {WIDTH, HEIGHT});
    engine::testing::driverWarmUp([&renderer] { renderer.render(); });
    const auto pixels = renderer.readPixels();
    const auto picture = std::filesystem::path(SPRINT_BIN_DIR) / "runner_mid_stride.png";
    EXPECT_TRUE(renderer.screenshot(picture)) << renderer.lastError();

    // Where the runner stands, the picture must change when the runner is taken away.
    runner->setActive(false);
    renderer.render();
    const auto withoutRunner = renderer.readPixels();
    const float aspect = static_cast<float>(WIDTH) / HEIGHT;
    const glm::vec3 onScreen = camera->worldToViewportPoint(hips, aspect);
    ASSERT_GT(onScreen.z, 0.0f);
    const int cx = static_cast<int>(onScreen.x * WIDTH);
    const int cy = static_cast<int>((1.0f - onScreen.y) * HEIGHT);
    int changed = 0;
    for (int y = std::max(0, cy - 100); y < std::min(HEIGHT, cy + 100); ++y) {
        for (int x = std::max(0, cx - 60); x < std::min(WIDTH, cx + 60); ++x) {
            if (distance(pixelAt(pixels, x, y), pixelAt(withoutRunner, x, y)) > 60) ++changed;
        }
    }
    // A runner at this distance covers a few thousand pixels; an empty frame none.
    EXPECT_GT(changed, 1500) << "the runner barely shows; see " << picture;
    // Not a blank frame: the sky at the top differs from the track at the bottom.
    EXPECT_GT(distance(pixelAt(pixels, WIDTH / 2, 2), pixelAt(pixels, 4, HEIGHT - 4)), 60);
}

}  // namespace
}  // namespace game
