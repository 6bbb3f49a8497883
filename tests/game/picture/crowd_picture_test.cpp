// The crowd in the stands drawn by the real renderer, close up and across the stand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "game/race/spectator_controller.h"
#include "game/scene/crowd_builder.h"
#include "game/scene/stadium_builder.h"
#include "tests/support/gl_context.h"

namespace game {
namespace {

// The GL context, the renderer and the index arithmetic on the pixels share this size; if one of
// them differed, the tests would read the wrong pixels.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;

// `world` is declared first, so it is built before and destroyed after the members that refer to
// its objects.
struct CrowdScene {
    engine::World world;
    Stadium stadium;
    std::vector<engine::Ref<SpectatorController>> figures;
    engine::Ref<engine::Camera> camera;

    CrowdScene() {
        world.scene.createObject("Environment")->addComponent<engine::RenderSettings>();
        auto sun = world.scene.createObject("Sun");
        sun->transform().setEulerAngles({50.0f, -30.0f, 0.0f});
        sun->addComponent<engine::Light>();
        stadium = StadiumBuilder(world.scene).build();
        // The fixed seed repeats the same crowd in each run. The close-up test depends on it,
        // since it expects a red shirt on the first figure.
        CrowdBuilder(world.scene, std::make_shared<engine::Random>(11u)).build(stadium);
        figures = stadium.stands.front()
                      ->findChild("Crowd")
                      ->getComponentsInChildren<SpectatorController>(true);
        auto eye = world.scene.createObject("Picture Camera");
        camera = eye->addComponent<engine::Camera>();
        camera->fieldOfView = 30.0f;
    }
    /// The camera `back` units in front of `figure`'s chest, `up` above it.
    void lookAt(const engine::GameObject& figure, float back, float up) {
        // The chest is taken as 0.35 above the figure's position. Aiming at it puts it in the
        // centre of the picture, which is where the close-up test samples.
        const glm::vec3 chest = figure.transform().position() + glm::vec3(0.0f, 0.35f, 0.0f);
        camera->transform().setPosition(chest + figure.transform().forward() * back +
                                        glm::vec3(0.0f, up, 0.0f));
        camera->transform().lookAt(chest);
    }
};

// Mean colour of a square of 2 * half + 1 pixels a side: half = 4 around (320, 180) takes columns
// 316 to 324 and rows 176 to 184, 81 pixels. The square must lie inside the picture, as nothing
// clips it. The division drops fractions.
glm::ivec3 averageAround(const std::vector<std::uint8_t>& topDown, int cx, int cy, int half) {
    glm::ivec3 sum{0};
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) {
            // Four bytes a pixel, rows from the top; the fourth byte is left out of the sum.
            const std::size_t i = (static_cast<std::size_t>(y) * WIDTH + x) * 4;
            sum += glm::ivec3(topDown[i], topDown[i + 1], topDown[i + 2]);
            ++n;
        }
    return sum / n;
}

TEST(CrowdPicture, AMirroredFigureShowsItsOutsideLitAsAnyOther) {
    engine::testing::GlContext gl(WIDTH, HEIGHT);
    if (!gl.ok())
        GTEST_SKIP() << "no OpenGL context here: " << gl.error();
    CrowdScene s;
    ASSERT_FALSE(s.figures.empty());
    const auto figure = s.figures.front()->gameObject();
    s.lookAt(*figure, 3.0f, 0.3f);
    engine::Renderer renderer(s.world.scene, {WIDTH, HEIGHT});
    // No other render comes before readPixels(), so the first picture is the one drawn through
    // this callback.
    engine::testing::driverWarmUp([&renderer] { renderer.render(); });
    const auto plain = renderer.readPixels();
    EXPECT_TRUE(renderer.screenshot(std::filesystem::path(SPRINT_BIN_DIR) / "crowd_close.png"));

    // A negative scale on one axis reverses the winding of the triangles. A renderer that culls by
    // winding must allow for that, or the figure would show its inside.
    figure->transform().localScale.x = -figure->transform().localScale.x;
    renderer.render();
    const auto mirrored = renderer.readPixels();
    EXPECT_TRUE(
        renderer.screenshot(std::filesystem::path(SPRINT_BIN_DIR) / "crowd_close_mirrored.png"));

    // The chest in the middle of the picture: the shirt's lit front, either way round.
    const glm::ivec3 before = averageAround(plain, WIDTH / 2, HEIGHT / 2, 4);
    const glm::ivec3 after = averageAround(mirrored, WIDTH / 2, HEIGHT / 2, 4);
    // Makes sure the sampled patch really is the shirt; two equal patches of background would pass
    // the comparison below.
    EXPECT_GT(before.r, before.g + 40) << "a red shirt: " << before.r << "," << before.g;
    // The three channel differences are added up, so a change of 5, 4 and 2 gives 11 and still
    // passes.
    const glm::ivec3 change = glm::abs(after - before);
    EXPECT_LT(change.r + change.g + change.b, 12)
        << "before " << before.r << "," << before.g << "," << before.b << " after " << after.r
        << "," << after.g << "," << after.b;
}

TEST(CrowdPicture, TheCheeringCrowdFillsTheStandSeenFromTheTrack) {
    engine::testing::GlContext gl(WIDTH, HEIGHT);
    if (!gl.ok())
        GTEST_SKIP() << "no OpenGL context here: " << gl.error();
    CrowdScene s;
    // Everyone up and cheering by now.
    s.world.runFrames(60 * 6, 1.0f / 60.0f);
    s.camera->fieldOfView = 50.0f;
    const float z = StadiumBuilder::standMiddleZ();
    // The camera stands 14 units before the lowest tier and looks 25 units further along the
    // stand, slightly downwards, so the rows are seen at a slant.
    s.camera->transform().setPosition({StadiumBuilder::tierMiddle(0) - 14.0f, 6.0f, z + 20.0f});
    s.camera->transform().lookAt({StadiumBuilder::tierMiddle(4), 5.0f, z + 45.0f});
    engine::Renderer renderer(s.world.scene, {WIDTH, HEIGHT});
    engine::testing::driverWarmUp([&renderer] { renderer.render(); });
    const auto withCrowd = renderer.readPixels();
    EXPECT_TRUE(renderer.screenshot(std::filesystem::path(SPRINT_BIN_DIR) / "crowd_stand.png"));
    // Just the crowd goes; stand, light and camera stay, so a pixel that differs between the two
    // pictures is one the crowd changed.
    s.stadium.stands.front()->findChild("Crowd")->setActive(false);
    renderer.render();
    const auto empty = renderer.readPixels();
    int changed = 0;
    // The comparison yields 0 or 1, so this counts pixels whose three channels together moved by
    // more than 60. The limit below is 640 * 360 / 50 = 4608 pixels, 2% of the picture.
    for (std::size_t i = 0; i + 3 < withCrowd.size(); i += 4)
        changed += std::abs(withCrowd[i] - empty[i]) + std::abs(withCrowd[i + 1] - empty[i + 1]) +
                       std::abs(withCrowd[i + 2] - empty[i + 2]) >
                   60;
    // A few hundred figures a few tens of units away cover a few hundredths of the picture.
    EXPECT_GT(changed, WIDTH * HEIGHT / 50);
}

}  // namespace
}  // namespace game
